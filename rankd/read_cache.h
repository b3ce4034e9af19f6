// Board reads kept for a moment (--read-cache-ms): at thousands of reads a
// second of the same top rows, each copy asks Redis a few times a second
// instead of every time. A new row shows at most that much later.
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
  std::optional<std::string> get(const std::string& key);
  void put(const std::string& key, std::string body);
  bool on() const { return ttl_.count() > 0; }

 private:
  using clock = std::chrono::steady_clock;
  std::chrono::milliseconds ttl_;
  std::mutex lock_;
  std::unordered_map<std::string, std::pair<clock::time_point, std::string>> kept_;
};

}  // namespace rankd
