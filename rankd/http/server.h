// rankd's HTTP front (cpp-httplib): a pool of threads, bodies up to 256 KiB,
// CORS for the configured origins, and JSON answers for what no route takes.
#pragma once

#include <memory>
#include <string>

#include "service.h"

namespace httplib {
class Server;
}

namespace rankd {

constexpr std::size_t max_body_bytes = 256 * 1024;

class http_front {
 public:
  explicit http_front(service& svc);
  ~http_front();
  // Binds the listening address; false (with `error` set) when it cannot.
  bool bind(std::string& error);
  void run();  // serves until stop()
  void stop();

 private:
  service& svc_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace rankd
