// What every part of rankd shares: its settings, where the primary is, its
// figures, and each thread's own connection to the store.
#pragma once

#include <atomic>

#include "metrics.h"
#include "players.h"
#include "read_cache.h"
#include "redis/connection.h"
#include "redis/write_batcher.h"
#include "settings.h"

namespace rankd {

struct service {
  explicit service(settings s);

  settings config;
  primary_finder finder;
  metrics figures;
  read_cache reads;
  known_keys keys;
  write_batcher submissions;  // every submission's write, batched under one WAIT
  std::atomic<bool> stopping{false};

  // This thread's connection (made on first use, kept for the thread's life).
  redis_link& link();
  // Long enough for WAIT and for a verification thread's blocking read.
  std::chrono::milliseconds command_timeout() const;

 private:
  unsigned long long id_;
};

// Names of the keys that are not a board's.
std::string player_key(const std::string& id);
std::string player_rows_key(const std::string& id);
std::string public_key_index(const std::string& public_key_b64);
std::string nonce_key(const std::string& owner, const std::string& nonce);
std::string run_key(const std::string& run_id);
std::string recording_key(const std::string& run_id);
extern const char* const queue_key;
extern const char* const audit_key;
// How long answers are kept (docs/ranking.md has the memory this costs).
constexpr int nonce_ttl_s = 3 * 86400;      // a resend this late still gets its first answer
constexpr int tombstone_ttl_s = 3 * 86400;  // a deleted player's resends are still known
constexpr int run_ttl_s = 3 * 86400;        // a settled run's answer is kept this long
constexpr int audit_length = 1000000;       // entries the audit stream keeps (about)

}  // namespace rankd
