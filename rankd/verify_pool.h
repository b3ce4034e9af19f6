// The verification threads: each takes a queued run, replays it with the
// game's --verify (verify/verify.h) and settles the verdict on the boards.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "service.h"
#include "verify/verify.h"

namespace rankd {

class verify_pool {
 public:
  verify_pool(service& svc, verify_settings how);
  ~verify_pool();  // stops and joins the threads (a replay under way finishes first)
  void start(int threads);

 private:
  void work(int index);
  void handle(redis_link& link, struct queued_run& run);
  service& svc_;
  verify_settings how_;
  std::string consumer_prefix_;
  std::vector<std::thread> threads_;
};

// Times a run may be taken before it is settled unverified: a run whose
// replay keeps taking rankd down is not tried for ever.
constexpr long long most_tries = 3;

}  // namespace rankd
