// The console: drives the real game line by line from a stream, one answer
// line a command (see docs/console.md for every command and answer).
// Console lines are outside input: a bad line answers `error: ...`, changes
// nothing and never ends the process (unless strict).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frame/frame_step.h"
#include "platform/runtime/presenter.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"

namespace engine {

struct console_options {
  bool strict = false;               // the first error ends the run with status 1
  presenter* render = nullptr;       // offscreen presenter for `screenshot` (--render)
  frame_watcher* watcher = nullptr;  // the run's recording, when online ranking is on
};

class console {
 public:
  console(runtime& rt, local_services* services, console_options options = {});

  // Reads commands until end of input or `quit`; commits the store. Returns
  // the process status: 0, or 1 when strict and a command failed.
  int run(std::istream& in, std::ostream& out);

  // One line; no answer for blank lines, comments and `quit`.
  std::optional<std::string> execute(std::string_view line);
  bool quit_requested() const { return quit_; }

 private:
  using words = std::vector<std::string>;
  std::string dispatch(const words& w);

  std::string cmd_load(const words& w);
  std::string cmd_scene(const words& w);
  std::string cmd_components(const words& w);
  std::string cmd_frame(const words& w);
  std::string cmd_run(const words& w);
  std::string cmd_press(const words& w);
  std::string cmd_call(const words& w);
  std::string cmd_pointer(const words& w);
  std::string cmd_get(const words& w);
  std::string cmd_set(const words& w);
  std::string cmd_text(const words& w);
  std::string cmd_shown(const words& w);
  std::string cmd_color(const words& w);
  std::string cmd_list(const words& w);
  std::string cmd_bounds(const words& w);
  std::string cmd_count(const words& w);
  std::string cmd_move(const words& w);
  std::string cmd_contact(const words& w);
  std::string cmd_speed(const words& w);
  std::string cmd_store(const words& w);
  std::string cmd_sounds(const words& w);
  std::string cmd_log(const words& w);
  std::string cmd_ads(const words& w);
  std::string cmd_review(const words& w);
  std::string cmd_ranking(const words& w);
  std::string cmd_seed(const words& w);
  std::string cmd_shuffle(const words& w);
  std::string cmd_screenshot(const words& w);
  std::string cmd_state(const words& w);

  // Runs n frames of dt, each the window loop's frame step with the console's pointer.
  void advance(std::uint64_t n, double dt);
  std::string format(const value& v) const;

  runtime& rt_;
  local_services* services_;
  console_options options_;
  bool quit_ = false;
  // Pointer edges waiting for the next frame; held carries over.
  bool pointer_down_ = false;
  bool pointer_up_ = false;
  bool pointer_held_ = false;
  vec2 pointer_at_{-1.0f, -1.0f};  // the place of the last pointer command
};

// A console line read from a stream with the length cap: false at end of
// input; `too_long` when the line was cut (the rest of it is skipped).
bool read_console_line(std::istream& in, std::string& line, bool& too_long);

}  // namespace engine
