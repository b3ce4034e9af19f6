/*
 * Lets many blocked callers share round trips to the store. run() queues a pointer to a job on its
 * own stack and waits on the job's future; a sender thread in loop() takes a batch, pipelines it
 * over its own link and fulfils each promise. The mutex guards the queue and the stop flag, and is
 * not held while the store is working.
 */
#include "redis/write_batcher.h"

namespace rankd {

namespace {
constexpr std::size_t most_a_batch = 256;
}

write_batcher::write_batcher(primary_finder& finder, std::chrono::milliseconds command_timeout,
                             int replicas, int wait_timeout_ms, int senders)
    : replicas_(replicas), wait_timeout_ms_(wait_timeout_ms) {
  // At least one sender is made even for 0, or run() would wait forever.
  for (int i = 0; i < std::max(1, senders); ++i)
    links_.push_back(std::make_unique<redis_link>(finder, command_timeout));
  for (auto& link : links_) threads_.emplace_back([this, l = link.get()] { loop(*l); });
}

write_batcher::~write_batcher() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

write_batcher::result write_batcher::run(const std::string& source, std::vector<std::string> keys,
                                         std::vector<std::string> args) {
  job j{&source, std::move(keys), std::move(args), {}};
  std::future<result> answer = j.done.get_future();
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopping_) throw store_unavailable("the service is stopping");
    // The pointer stays valid because this call does not return before the promise is fulfilled.
    waiting_.push_back(&j);
  }
  ready_.notify_one();
  return answer.get();
}

void write_batcher::loop(redis_link& link) {
  std::vector<job*> batch;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      ready_.wait(hold, [this] { return stopping_ || !waiting_.empty(); });
      // Stopping fails the jobs still queued instead of sending them, so their callers wake up.
      if (stopping_) {
        for (job* j : waiting_)
          j->done.set_exception(
              std::make_exception_ptr(store_unavailable("the service is stopping")));
        waiting_.clear();
        return;
      }
      while (!waiting_.empty() && batch.size() < most_a_batch) {
        batch.push_back(waiting_.front());
        waiting_.pop_front();
      }
    }
    try {
      std::vector<std::vector<std::string>> commands;
      commands.reserve(batch.size() + 1);
      for (job* j : batch) commands.push_back(link.script_command(*j->source, j->keys, j->args));
      if (replicas_ > 0) commands.push_back(redis_link::wait_command(replicas_, wait_timeout_ms_));
      std::vector<reply> replies = link.pipeline(commands);
      reply wait = replicas_ > 0 ? replies.back() : nullptr;
      // Replies keep the order of the commands, so reply i belongs to job i, and the one WAIT
      // reply is shared by all.
      for (std::size_t i = 0; i < batch.size(); ++i) batch[i]->done.set_value({replies[i], wait});
    } catch (...) {
      // The whole batch fails alike (each caller answers 503 and its client
      // sends again; the nonce makes that safe).
      for (job* j : batch) j->done.set_exception(std::current_exception());
    }
    batch.clear();
  }
}

}  // namespace rankd
