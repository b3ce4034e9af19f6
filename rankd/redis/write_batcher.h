// Scripts whose writes must reach a replica before they are answered, sent
// to the store in batches: one thread sends every script waiting, then one
// WAIT, which covers every write made on its connection so far, and hands
// each caller its script's reply and the WAIT's. Under load the store reads
// one request and writes two replies a batch rather than a script, and a
// caller is still answered only once the replicas hold its write.
#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "redis/connection.h"

namespace rankd {

class write_batcher {
 public:
  // `replicas` 0: no WAIT (the primary's fsync comes before its replies).
  // `senders` threads, each with its own connection, send batches side by side.
  write_batcher(primary_finder& finder, std::chrono::milliseconds command_timeout, int replicas,
                int wait_timeout_ms, int senders);
  ~write_batcher();
  write_batcher(const write_batcher&) = delete;
  write_batcher& operator=(const write_batcher&) = delete;

  struct result {
    reply script;
    reply wait;  // nullptr when no WAIT was asked for
  };
  // Blocks until the batch holding this script is answered; throws
  // store_unavailable (or what the batch failed with) as a lone call would.
  result run(const std::string& source, std::vector<std::string> keys,
             std::vector<std::string> args);

 private:
  struct job {
    const std::string* source;
    std::vector<std::string> keys;
    std::vector<std::string> args;
    std::promise<result> done;
  };
  void loop(redis_link& link);

  std::vector<std::unique_ptr<redis_link>> links_;
  int replicas_;
  int wait_timeout_ms_;
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<job*> waiting_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace rankd
