// The recording behind online sends: the session as it is played (from its
// start, whichever host drives it: the window, the browser or the console),
// kept in memory. When a frame leaves a board's store key changed (a new
// best), the board's claim is made from it: the value, the game time, the
// state hash the frame ended on and the recording so far, gzip-compressed.
// The session is recorded whole because a replay that must end on the same
// state hash has to rebuild everything that state covers (the clock, the
// class-wide values, the entities that outlive scene loads).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame/frame_step.h"
#include "platform/host/recording.h"
#include "platform/online/online_ranking.h"
#include "platform/runtime/runtime.h"
#include "platform/store/data_folder.h"

namespace engine {

class run_recorder final : public frame_watcher {
 public:
  // `claimed` gets each new best of a board other than "0" (which waits for
  // the ranking button). `folder` (may be null) keeps each board's last
  // claim's recording as best-BOARD.rec.gz, so board 0's outlives the session.
  run_recorder(runtime& rt, const recording_start& start, std::shared_ptr<data_folder> folder,
               std::function<void(const run_claim_out&)> claimed);

  void event(console_event what, const std::string& name) override;
  double input(double real_dt, const input_events& ev) override;
  void after() override;

  // Board 0's claim: the run that last set "Time" (this session's, else the
  // one kept in the folder, else none).
  run_claim_out board0() const;
  std::size_t size() const { return buffer_ ? buffer_->bytes().size() : 0; }

 private:
  void begin();  // at the first frame
  runtime& rt_;
  recording_start start_;
  std::optional<recording_buffer> buffer_;
  std::shared_ptr<data_folder> folder_;
  std::function<void(const run_claim_out&)> claimed_;
  std::vector<frame_event> pending_;
  std::map<std::string, std::optional<stored_value>> last_;  // each board key as last seen
  std::optional<run_claim_out> board0_;
  std::uint64_t writes_seen_ = ~std::uint64_t{0};
};

// The file a board's last claimed recording is kept in.
std::string kept_recording_name(const std::string& board);
// A board's value as the wire writes it, from the store; nullopt when the key is missing.
std::optional<std::string> board_value_text(const store& s, const std::string& board);

}  // namespace engine
