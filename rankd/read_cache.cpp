#include "read_cache.h"

namespace rankd {

namespace {
constexpr std::size_t most_kept = 10000;  // around-me reads are many and short-lived
}

std::optional<std::string> read_cache::get(const std::string& key) {
  if (!on()) return std::nullopt;
  std::lock_guard<std::mutex> hold(lock_);
  auto it = kept_.find(key);
  if (it == kept_.end() || clock::now() - it->second.first > ttl_) return std::nullopt;
  return it->second.second;
}

void read_cache::put(const std::string& key, std::string body) {
  if (!on()) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (kept_.size() >= most_kept) kept_.clear();
  kept_[key] = {clock::now(), std::move(body)};
}

}  // namespace rankd
