// Board reads kept for a moment (--read-cache-ms): at thousands of reads a
// second of the same top rows, each copy asks Redis a few times a second
// instead of every time. A new row shows at most that much later. When a
// kept read runs out, one request reads it again while the others are
// answered the old one meanwhile, so an expiry never sends every thread to
// the store at once.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace rankd {

class read_cache {
 public:
  explicit read_cache(int ttl_ms) : ttl_(ttl_ms) {}
  // The kept answer; nullopt when the caller is to read it and put() it.
  std::optional<std::string> get(const std::string& key);
  void put(const std::string& key, std::string body);
  bool on() const { return ttl_.count() > 0; }

 private:
  using clock = std::chrono::steady_clock;
  struct kept {
    clock::time_point at;
    std::string body;
    clock::time_point refreshing{};  // when one request set out to read it again
  };
  std::chrono::milliseconds ttl_;
  std::mutex lock_;
  std::unordered_map<std::string, kept> kept_;
};

}  // namespace rankd
