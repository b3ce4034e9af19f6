/*
 * Builds the state that rankd's threads share and gives each thread its own store connection, made
 * on first use from the shared finder. It also spells the Redis keys, whose braces mark the part a
 * cluster hashes, so that a run and its recording fall in one slot.
 */
#include "service.h"

#include <map>
#include <memory>

namespace rankd {

namespace {
std::atomic<unsigned long long> services_made{0};
}

// config has to stay declared ahead of the members built from it, since s is moved away first.
service::service(settings s)
    : config(std::move(s)),
      finder(config),
      reads(config.read_cache_ms),
      submissions(finder, command_timeout(), config.replicas_to_wait(), config.wait_timeout_ms,
                  config.store_senders),
      id_(++services_made) {}

std::chrono::milliseconds service::command_timeout() const {
  // A wait of 1000 ms gives the floor of 5000, one of 60000 gives 62000.
  return std::chrono::milliseconds(std::max(5000, config.wait_timeout_ms + 2000));
}

redis_link& service::link() {
  // Keyed by the service, so that two in one process (tests) never share one.
  thread_local std::map<unsigned long long, std::unique_ptr<redis_link>> mine;
  auto& link = mine[id_];
  if (!link) link = std::make_unique<redis_link>(finder, command_timeout());
  return *link;
}

std::string player_key(const std::string& id) { return "player:{p:" + id + "}"; }
std::string player_rows_key(const std::string& id) { return "player:{p:" + id + "}:rows"; }
std::string public_key_index(const std::string& public_key_b64) {
  return "key:{k:" + public_key_b64 + "}";
}
std::string nonce_key(const std::string& owner, const std::string& nonce) {
  return "nonce:{" + owner + "}:" + nonce;
}
std::string run_key(const std::string& run_id) { return "run:{r:" + run_id + "}"; }
std::string recording_key(const std::string& run_id) { return "run:{r:" + run_id + "}:recording"; }
const char* const queue_key = "{queue}:runs";
const char* const audit_key = "{audit}:submissions";

}  // namespace rankd
