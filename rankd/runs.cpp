/*
 * Carries a run from submission through the verification queue to its place on the boards. Both
 * submit_run() forms build the same script call and differ only in whether it goes over the
 * caller's link or through the batcher. take_run() hands a queued run to a consumer, and the entry
 * stays pending in the group until settle_run() acknowledges and deletes it, so an abandoned run
 * can be claimed again. The positions of keys and arguments built here must match the scripts
 * exactly.
 */
#include "runs.h"

#include <hiredis/hiredis.h>

#include "players.h"
#include "rate_limits.h"
#include "redis/scripts.h"
#include "service.h"

namespace rankd {

namespace {
// The settle script acknowledges entries under this same name, written out in its Lua, so the two
// must change together.
const char* const group = "verify";
}

namespace {

struct script_call {
  std::vector<std::string> keys;
  std::vector<std::string> args;
};

script_call submit_call(const std::string& digest, const std::string& nonce,
                        const std::string& run_id, const run_submission& run, long long now_ms,
                        const submit_checks& checks) {
  char seconds[40];
  std::snprintf(seconds, sizeof seconds, "%.3f", run.game_seconds);
  script_call c;
  c.keys = {nonce_key(player_owner(run.player), nonce), run_key(run_id), recording_key(run_id),
            queue_key, audit_key};
  c.args = {digest,
            std::to_string(nonce_ttl_s),
            run_id,
            run.player,
            run.board->name,
            run.value.text,
            seconds,
            run.version,
            run.state,
            run.recording_gz,
            std::to_string(now_ms),
            std::to_string(audit_length)};
  // A rate limit alone also adds the player key, because the script finds the bucket at KEYS[7]
  // and needs KEYS[6] filled. The limit therefore brings the check for a deleted player with it.
  if (checks.player_alive || checks.player_rate > 0) c.keys.push_back(player_key(run.player));
  if (checks.player_rate > 0) {
    c.keys.push_back(player_limit_key(run.player));
    c.args.push_back(std::to_string(checks.player_rate));
    // The script caps a bucket at its burst and needs a whole token, so a burst of 0.5 would
    // refuse every run; it is raised to 1.
    c.args.push_back(std::to_string(std::max(1.0, checks.player_burst)));
  }
  return c;
}

// A refused one wrote nothing, but a replayed answer waits as a new one
// does: what it answers may have been written just before a failover.
write_outcome waited_outcome(const reply& script, const reply& wait, int replicas) {
  write_outcome out = outcome_of(script);
  // This can throw although the primary has kept the write. A resend with the same nonce and
  // digest then gets the replay and waits again.
  if (replicas > 0 && (out.kind == write_outcome::done || out.kind == write_outcome::replay))
    redis_link::check_wait(wait, replicas);
  return out;
}

}  // namespace

write_outcome submit_run(redis_link& link, const std::string& digest, const std::string& nonce,
                         const std::string& run_id, const run_submission& run, long long now_ms,
                         int replicas, int wait_timeout_ms, const submit_checks& checks) {
  script_call c = submit_call(digest, nonce, run_id, run, now_ms, checks);
  std::vector<std::vector<std::string>> commands = {
      link.script_command(scripts::submit_run, c.keys, c.args)};
  // Sent in the same pipeline, so WAIT follows the script on the same connection and covers its
  // writes.
  if (replicas > 0) commands.push_back(redis_link::wait_command(replicas, wait_timeout_ms));
  std::vector<reply> replies = link.pipeline(commands);
  return waited_outcome(replies[0], replicas > 0 ? replies[1] : nullptr, replicas);
}

// The replicas value must agree with the batcher's: if the batcher sends no WAIT while this is
// above 0, the null reply counts as 0 and an accepted run throws.
write_outcome submit_run(write_batcher& batch, int replicas, const std::string& digest,
                         const std::string& nonce, const std::string& run_id,
                         const run_submission& run, long long now_ms, const submit_checks& checks) {
  script_call c = submit_call(digest, nonce, run_id, run, now_ms, checks);
  write_batcher::result r = batch.run(scripts::submit_run, std::move(c.keys), std::move(c.args));
  return waited_outcome(r.script, r.wait, replicas);
}

run_state find_run(redis_link& link, const std::string& run_id) {
  run_state out;
  reply r = link.command({"HMGET", run_key(run_id), "status", "reason", "rank"});
  // HMGET on a missing key still answers three elements, all nil, so the type of the status tells
  // whether the run exists.
  if (size_of(r.get()) != 3 || element(r.get(), 0)->type != REDIS_REPLY_STRING) return out;
  out.found = true;
  out.status = text_of(element(r.get(), 0));
  out.reason = text_of(element(r.get(), 1));
  out.rank = integer_of(element(r.get(), 2));
  return out;
}

void ensure_queue(redis_link& link) {
  // Starting at "0" makes the group deliver entries queued before it was created, and MKSTREAM
  // allows for a stream that does not exist yet. BUSYGROUP means the group is already there, which
  // makes repeated calls harmless.
  reply r = link.command({"XGROUP", "CREATE", queue_key, group, "0", "MKSTREAM"});
  if (is_error(r) && text_of(r.get()).rfind("BUSYGROUP", 0) != 0) {
    throw std::runtime_error("cannot make the verification queue: " + text_of(r.get()));
  }
}

namespace {

// The run id of a stream entry [id, [field, value, ...]].
std::string run_of_entry(const redisReply* entry) {
  const redisReply* fields = element(entry, 1);
  // Fields and values alternate in one flat array; the bound i + 1 skips a last field without a
  // value.
  for (std::size_t i = 0; i + 1 < size_of(fields); i += 2) {
    if (text_of(element(fields, i)) == "run") return text_of(element(fields, i + 1));
  }
  return "";
}

std::optional<std::pair<std::string, std::string>> first_entry(const redisReply* entries) {
  for (std::size_t i = 0; i < size_of(entries); ++i) {
    const redisReply* entry = element(entries, i);
    if (size_of(entry) == 2) return std::make_pair(text_of(element(entry, 0)), run_of_entry(entry));
  }
  return std::nullopt;
}

reply checked(reply r, const char* what) {
  if (is_error(r)) {
    std::string why = text_of(r.get());
    // A missing group is reported as store_unavailable, unlike other errors, so a caller can tell
    // it from a command that failed.
    if (why.rfind("NOGROUP", 0) == 0) throw store_unavailable("the verification queue is missing");
    throw std::runtime_error(std::string(what) + ": " + why);
  }
  return r;
}

}  // namespace

// Runs left pending by another consumer for at least reclaim_ms are taken before new ones.
// block_ms must stay below the link's command timeout, or an idle wait ends as an I/O error and
// drops the link.
std::optional<queued_run> take_run(redis_link& link, const std::string& consumer,
                                   long long reclaim_ms, long long block_ms) {
  std::optional<std::pair<std::string, std::string>> got;
  // XAUTOCLAIM: [next, [[id, fields]...], [deleted...]]
  reply stale = checked(link.command({"XAUTOCLAIM", queue_key, group, consumer,
                                      std::to_string(reclaim_ms), "0-0", "COUNT", "1"}),
                        "cannot look for abandoned runs");
  got = first_entry(element(stale.get(), 1));
  if (!got) {
    // XREADGROUP: [[stream, [[id, fields]...]]] or nil
    reply fresh =
        checked(link.command({"XREADGROUP", "GROUP", group, consumer, "COUNT", "1", "BLOCK",
                              std::to_string(block_ms), "STREAMS", queue_key, ">"}),
                "cannot read the verification queue");
    // When the wait runs out the reply is nil; the nested element() calls turn that into null and
    // first_entry() into no value.
    got = first_entry(element(element(fresh.get(), 0), 1));
  }
  if (!got) return std::nullopt;
  queued_run out;
  out.entry = got->first;
  out.run_id = got->second;
  // Counted before any work is done, so an attempt that dies halfway still counts. Submission
  // stores 0, so the first take gives 1.
  reply tries = link.command({"HINCRBY", run_key(out.run_id), "tries", "1"});
  reply r = link.command({"HMGET", run_key(out.run_id), "player", "board", "value", "game_seconds",
                          "version", "state", "at", "status"});
  reply rec = link.command({"GET", recording_key(out.run_id)});
  // HINCRBY has just created the hash if it was missing, so the key's existence proves nothing;
  // the player field does.
  out.found = size_of(r.get()) == 8 && element(r.get(), 0)->type == REDIS_REPLY_STRING;
  if (out.found) {
    out.player = text_of(element(r.get(), 0));
    out.board = text_of(element(r.get(), 1));
    out.value = text_of(element(r.get(), 2));
    out.game_seconds = std::strtod(text_of(element(r.get(), 3)).c_str(), nullptr);
    out.version = text_of(element(r.get(), 4));
    out.state = text_of(element(r.get(), 5));
    out.at_ms = integer_of(element(r.get(), 6));
    out.recording_gz = text_of(rec.get());
    out.tries = integer_of(tries.get());
  } else {
    link.command({"DEL", run_key(out.run_id)});  // HINCRBY made a stray hash
  }
  return out;
}

long long queue_length(redis_link& link) {
  // Settling deletes entries from the stream, so this counts runs being verified as well as those
  // still waiting.
  return integer_of(link.command({"XLEN", queue_key}).get());
}

run_state settle_run(redis_link& link, const queued_run& run, const std::string& status,
                     const std::string& reason) {
  const board_def* board = find_board(run.board);
  std::vector<std::string> keys = {
      run_key(run.run_id), recording_key(run.run_id), queue_key,
      audit_key,           player_key(run.player),    player_rows_key(run.player)};
  std::vector<std::string> args = {status,
                                   reason,
                                   run.entry,
                                   run.player,
                                   board ? row_member(*board, run.at_ms, run.player) : "",
                                   run.value,
                                   board && board->higher_first ? "hi" : "lo",
                                   std::to_string(run_ttl_s),
                                   std::to_string(audit_length),
                                   run.board};
  // Without a board only the six fixed keys are sent, so the script touches no rows and the rank
  // is 0. Two windows give 10 keys and 12 arguments.
  if (board != nullptr) {
    for (window w : windows_of(*board)) {
      // The window follows the time of submission, so a run settled after a window has ended still
      // lands in the one it was played for.
      std::string tag = window_tag(w, run.at_ms);
      // The verified set must come before the unverified one, and the first window's pair is the
      // one the rank is read from.
      keys.push_back(rows_key(*board, true, tag));
      keys.push_back(rows_key(*board, false, tag));
      args.push_back(std::to_string(window_ttl(w)));
    }
  }
  reply r = link.script(scripts::settle_run, keys, args);
  if (is_error(r)) throw std::runtime_error("settling a run failed: " + text_of(r.get()));
  run_state out;
  out.found = true;
  // This is the script's status, which differs from the requested one if the run was settled
  // earlier, and is "gone" if its hash no longer exists.
  out.status = text_of(element(r.get(), 0));
  out.reason = reason;
  out.rank = integer_of(element(r.get(), 1));
  return out;
}

}  // namespace rankd
