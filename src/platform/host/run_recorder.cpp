/*
 * Encodes a session in memory frame by frame and makes a claim whenever a frame leaves a board's
 * store key changed. Console events wait in a queue until input() writes them ahead of their
 * frame, and after() then compares the board keys with what was last seen. The first input() fixes
 * the start and the keys' baseline, so input() has to come before after(), which reads the buffer
 * without checking for it.
 */
#include "platform/host/run_recorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/boards.h"
#include "platform/console/state_hash.h"
#include "platform/host/verify.h"
#include "platform/online/wire.h"

namespace engine {

namespace {

std::optional<stored_value> read_key(const store& s, std::string_view key) {
  return s.get(std::string(key));
}

}  // namespace

std::string kept_recording_name(const std::string& board) { return "best-" + board + ".run"; }

// A kept claim: "ALIFRUN 1", the state hash and the game seconds on a line
// each, then the gzip-compressed recording.
namespace {
constexpr char kept_magic[] = "ALIFRUN 1\n";
}

std::optional<std::string> board_value_text(const store& s, const std::string& board) {
  const board_info* b = find_board(board);
  if (!b) return std::nullopt;
  const std::string v = run_value(*b, std::nullopt, read_key(s, b->key));
  if (v == "none") return std::nullopt;
  return v;
}

run_recorder::run_recorder(runtime& rt, const recording_start& start,
                           std::shared_ptr<data_folder> folder,
                           std::function<void(const run_claim_out&)> claimed)
    : rt_(rt), start_(start), folder_(std::move(folder)), claimed_(std::move(claimed)) {}

void run_recorder::begin() {
  // The console's first load (before any frame) is the recording's first
  // scene, and the store is taken as that first frame finds it.
  if (start_.console && start_.scene.empty() && !pending_.empty() &&
      pending_.front().what == frame_event::kind::load) {
    start_.scene = pending_.front().name;
    // Taken off the queue because it is now the start's scene; left there, the first frame would
    // load it a second time.
    pending_.erase(pending_.begin());
    start_.store.clear();
    for (const std::string& key : rt_.store().keys())
      if (auto v = rt_.store().get(key)) start_.store.emplace_back(key, *v);
  }
  buffer_.emplace(start_);
  // The baseline is what the start recorded, so a best already in the store raises no claim; a key
  // missing there is remembered as empty.
  for (const board_info& b : boards) {
    std::optional<stored_value> v;
    for (const auto& [key, value] : start_.store)
      if (key == b.key) v = value;
    last_[std::string(b.name)] = v;
  }
}

void run_recorder::event(console_event what, const std::string& name) {
  pending_.push_back(
      {what == console_event::load ? frame_event::kind::load : frame_event::kind::press, name});
}

double run_recorder::input(double real_dt, const input_events& ev) {
  const double given = whole_microseconds(real_dt);
  if (!buffer_) begin();
  buffer_->frame(given, ev, pending_);
  pending_.clear();
  return given;
}

void run_recorder::after() {
  // A key changes only in a commit that wrote: most frames write nothing.
  const std::uint64_t writes = rt_.store().writes();
  // writes_seen_ begins at the largest 64-bit value, so the first call normally goes on to compare
  // the keys.
  if (writes == writes_seen_) return;
  writes_seen_ = writes;
  std::string state, gz;
  for (const board_info& b : boards) {
    const std::string board(b.name);
    auto now = read_key(rt_.store(), b.key);
    auto& seen = last_[board];
    if (now == seen) continue;
    // Updated before the value is checked, so a deletion becomes the new baseline: 80, deleted,
    // then 80 again makes a second claim.
    seen = now;
    const auto value = board_value_text(rt_.store(), board);
    if (!value) continue;  // deleted (a reset) or not a number
    // Hashing and compressing happen once, at the first changed board, and serve every other board
    // changed in the same frame.
    if (state.empty()) {
      state = state_hash(rt_);
      gz = wire::gzip(buffer_->bytes());
    }
    run_claim_out c{board, *value, rt_.now(), state, gz};
    if (folder_ && folder_->can_save()) {
      std::string why;
      char seconds[40];
      // Seventeen significant digits bring back the same double when board0() parses the text.
      std::snprintf(seconds, sizeof seconds, "%.17g", c.game_seconds);
      if (!folder_->write_whole(kept_recording_name(board),
                                kept_magic + state + "\n" + seconds + "\n" + gz, false, why))
        rt_.log("ranking: the run's recording cannot be kept (" + why + ")");
    }
    if (board == "0")
      board0_ = c;
    else if (claimed_)
      claimed_(c);
  }
}

run_claim_out run_recorder::board0() const {
  if (board0_) return *board0_;
  run_claim_out c;
  // A missing, unreadable or malformed file gives a claim with only the board set. The value is
  // not filled in from the file either, since the file does not hold it.
  c.board = "0";
  std::string why, kept;
  if (!folder_ || folder_->kind_of(kept_recording_name("0")) != entry_kind::regular ||
      !folder_->read_all(kept_recording_name("0"), kept, why) || kept.rfind(kept_magic, 0) != 0)
    return c;
  // sizeof counts the closing null, so a is 10. With a 16-character hash and "12.5", b is 26, d is
  // 31 and the gzip data starts at 32; newlines inside that data do not matter.
  const std::size_t a = sizeof kept_magic - 1, b = kept.find('\n', a),
                    d = b == std::string::npos ? b : kept.find('\n', b + 1);
  if (d == std::string::npos) return c;
  c.state = kept.substr(a, b - a);
  c.game_seconds = std::strtod(kept.c_str() + b + 1, nullptr);
  c.recording_gz = kept.substr(d + 1);
  return c;
}

}  // namespace engine
