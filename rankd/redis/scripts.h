// The Lua scripts rankd runs in Redis: each write is one script, so that a
// nonce, the rows it makes and the audit entry change together or not at all.
//
// Writes that carry a nonce share one shape: KEYS[1] is the nonce's record,
// ARGV[1] the request's digest and ARGV[2] how long the record is kept. A
// record with the same digest answers {"replay", code, answer}; another
// digest {"conflict"}.
#pragma once

#include <string>

namespace rankd::scripts {

// KEYS: nonce, public key's index, new player's hash.
// ARGV: digest, ttl, new id, name, public key, now (ms).
// -> {"done"|"replay", "201"|"200", answer json} | {"conflict"}
extern const std::string register_player;

// KEYS: nonce, player. ARGV: digest, ttl, name, answer json.
// -> {"done"|"replay", code, answer} | {"conflict"} | {"gone"}
extern const std::string rename_player;

// KEYS: nonce, player, player's rows (set of row keys), public key's index.
// ARGV: digest, ttl, player id, answer json, tombstone ttl.
// -> {"done"|"replay", code, answer} | {"conflict"}
extern const std::string delete_player;

// KEYS: nonce, run, run's recording, queue, audit, and optionally the
//       player (refused as gone when deleted or missing, unless a resend),
//       then the player's token bucket (taken first).
// ARGV: digest, ttl, run id, player, board, value, game seconds, version,
//       state, recording, now (ms), audit length, the bucket's rate, burst.
// -> {"done"|"replay", "run", run id} | {"conflict"} | {"gone"} | {"limited", ms}
extern const std::string submit_run;

// KEYS: run, recording, queue, audit, player, player's rows, then per window
//       its verified set and its unverified set.
// ARGV: status, reason, queue entry, player, member, score, "hi"|"lo",
//       run ttl, audit length, board, then per window its ttl (0: none).
// -> {status, rank (0: not on the board)}
extern const std::string settle_run;

// KEYS: verified set, unverified set.
// ARGV: "hi"|"lo", "top"|"around", N (top) or player (around), K (around).
// -> {first rank, {verified 1|0, member, score, name}...}
extern const std::string read_rows;

// KEYS: token buckets. ARGV: rate, burst per bucket.
// -> 0 when a token was taken from every bucket, else milliseconds to wait.
extern const std::string take_tokens;

}  // namespace rankd::scripts
