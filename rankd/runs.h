// Runs: a submission is kept as `checking` (run:{r:ID}, its recording beside
// it) and queued in a Redis stream read by a consumer group, so that any copy
// of rankd takes it, and one that took it and died leaves it to another. A
// verdict is settled on the boards in one script.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "boards.h"
#include "redis/connection.h"
#include "redis/write_batcher.h"
#include "write_outcome.h"

namespace rankd {

struct run_submission {
  std::string player;
  const board_def* board = nullptr;
  claimed_value value;
  double game_seconds = 0;
  std::string version;
  std::string state;
  std::string recording_gz;
};

// What the submission's script checks itself, so that a submission is one
// round trip: that the player is still there, and the player's token bucket.
struct submit_checks {
  bool player_alive = false;
  double player_rate = 0;  // 0: no bucket
  double player_burst = 1;
};

// Keeps and queues the run, then (in the same round trip) waits for
// `replicas` replicas to hold it; throws store_unavailable when they did not.
write_outcome submit_run(redis_link& link, const std::string& digest, const std::string& nonce,
                         const std::string& run_id, const run_submission& run, long long now_ms,
                         int replicas = 0, int wait_timeout_ms = 0,
                         const submit_checks& checks = {});
// The same through the batcher, whose one WAIT for `replicas` covers the batch.
write_outcome submit_run(write_batcher& batch, int replicas, const std::string& digest,
                         const std::string& nonce, const std::string& run_id,
                         const run_submission& run, long long now_ms, const submit_checks& checks);

struct run_state {
  bool found = false;
  std::string status;
  std::string reason;
  long long rank = 0;  // 0: not on the board
};
run_state find_run(redis_link& link, const std::string& run_id);

// A run taken from the queue for verification.
struct queued_run {
  std::string entry;  // the stream entry, acknowledged when settled
  std::string run_id;
  std::string player;
  std::string board;
  std::string value;
  double game_seconds = 0;
  std::string version;
  std::string state;
  std::string recording_gz;
  long long at_ms = 0;
  long long tries = 0;  // how many times it was taken, this time included
  bool found = false;   // false: the run is gone (settled and expired)
};

// Makes the consumer group if it is missing.
void ensure_queue(redis_link& link);
// A run some copy took more than `reclaim_ms` ago and never settled, else a
// new one (waiting up to `block_ms`); nullopt when there is none.
std::optional<queued_run> take_run(redis_link& link, const std::string& consumer,
                                   long long reclaim_ms, long long block_ms);
long long queue_length(redis_link& link);

// Puts the verdict on the run and, for verified and unverified runs, its
// value on the board's windows. Answers the status kept and the rank.
run_state settle_run(redis_link& link, const queued_run& run, const std::string& status,
                     const std::string& reason);

}  // namespace rankd
