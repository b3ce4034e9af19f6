// A connection to the Redis primary (hiredis), found at a fixed address or
// by asking the sentinels. On an I/O error, or when the server answers that
// it is a replica now (-READONLY), the connection is dropped and the next
// command asks again: rankd follows a failover by itself.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings.h"

struct redisContext;
struct redisReply;

namespace rankd {

// The store cannot be reached now: answered as 503 with Retry-After.
struct store_unavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A reply, owned; nullptr never escapes (an I/O failure throws instead).
using reply = std::shared_ptr<redisReply>;

// Reply helpers: what a reply holds, with fallbacks for the wrong type.
bool is_error(const reply& r);
bool is_nil(const reply& r);
std::string text_of(const redisReply* r);
long long integer_of(const redisReply* r);
std::size_t size_of(const redisReply* r);
redisReply* element(const redisReply* r, std::size_t i);  // nullptr out of range

// Where the primary is: one address, or the sentinels to ask.
class primary_finder {
 public:
  explicit primary_finder(const settings& s);
  // The primary's address now; throws store_unavailable when no sentinel knows.
  endpoint locate();
  bool through_sentinels() const { return !sentinels_.empty(); }

 private:
  endpoint single_;
  std::vector<endpoint> sentinels_;
  std::string master_name_;
  std::mutex lock_;
  std::size_t first_ = 0;  // the sentinel that answered last is asked first
};

// One connection, used by one thread at a time.
class redis_link {
 public:
  redis_link(primary_finder& finder, std::chrono::milliseconds command_timeout);
  ~redis_link();
  redis_link(const redis_link&) = delete;
  redis_link& operator=(const redis_link&) = delete;

  // Runs one command; an error reply is returned (is_error) unless it says
  // the server cannot serve writes, which drops the link and throws.
  reply command(const std::vector<std::string>& argv);
  // Runs the script with this source (loaded on first use on each server).
  reply script(const std::string& source, const std::vector<std::string>& keys,
               const std::vector<std::string>& args);
  // Sends the commands at once and reads their replies in order: one round
  // trip. A script in it is named by script_sha().
  std::vector<reply> pipeline(const std::vector<std::vector<std::string>>& commands);
  // The script's SHA on this server, loading it first when needed.
  std::string script_sha(const std::string& source);
  // {"EVALSHA", sha, keys..., args...}, for a pipeline.
  std::vector<std::string> script_command(const std::string& source,
                                          const std::vector<std::string>& keys,
                                          const std::vector<std::string>& args);
  // The command WAIT that wait_for_replicas() sends, and its check.
  static std::vector<std::string> wait_command(int replicas, int timeout_ms);
  static void check_wait(const reply& r, int replicas);
  // Blocks until `replicas` replicas hold every write so far, or timeout;
  // throws store_unavailable when fewer did.
  void wait_for_replicas(int replicas, int timeout_ms);
  void drop();

 private:
  void connect();
  primary_finder& finder_;
  std::chrono::milliseconds timeout_;
  redisContext* ctx_ = nullptr;
  std::chrono::steady_clock::time_point next_try_{};
  std::vector<std::pair<const std::string*, std::string>> loaded_;  // source -> sha on this server
};

}  // namespace rankd
