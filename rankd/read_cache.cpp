#include "read_cache.h"

namespace rankd {

namespace {
constexpr std::size_t most_kept = 10000;  // around-me reads are many and short-lived
}

std::optional<std::string> read_cache::get(const std::string& key) {
  if (!on()) return std::nullopt;
  std::lock_guard<std::mutex> hold(lock_);
  auto it = kept_.find(key);
  if (it == kept_.end()) return std::nullopt;
  auto now = clock::now();
  kept& k = it->second;
  if (now - k.at <= ttl_) return k.body;
  // Out of date: the first to ask reads it again; the rest keep the old
  // answer until then, but never for longer than another period (a reader
  // that failed leaves it to the next).
  if (k.refreshing != clock::time_point{} && now - k.refreshing <= ttl_) return k.body;
  k.refreshing = now;
  return std::nullopt;
}

void read_cache::put(const std::string& key, std::string body) {
  if (!on()) return;
  std::lock_guard<std::mutex> hold(lock_);
  if (kept_.size() >= most_kept) kept_.clear();
  kept_[key] = kept{clock::now(), std::move(body), {}};
}

}  // namespace rankd
