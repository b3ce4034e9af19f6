// The window's frame loop, one pass at a time: poll, run the frame step the
// console shares (a service overlay or the game takes the pointer), draw. Losing focus pauses the
// game (no frames, sound paused, progress committed) without touching the
// game clock's speed; a focus gain, the window shown or exposed again, or any
// input in the window ends that pause. Closing the window commits. The
// player's settings are applied when the loop is made and in the frame they
// change; F11 flips the full-screen setting. The Pause key (Start on a
// controller) holds the game still, saying so, until it is pressed again.
#pragma once

#include "platform/frame/frame_step.h"
#include "platform/host/recording.h"
#include "platform/host/settings_applier.h"
#include "platform/present/frame_stats.h"
#include "platform/runtime/audio_device.h"
#include "platform/runtime/presenter.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"

namespace engine {

class window_loop {
 public:
  window_loop(runtime& rt, local_services& services, presenter& window, audio_device& audio,
              forced_settings forced);
  // Only the frame time forced, as --fps does.
  window_loop(runtime& rt, local_services& services, presenter& window, audio_device& audio,
              bool show_fps)
      : window_loop(rt, services, window, audio, forced_settings{.show_frame_time = show_fps}) {}
  ~window_loop();
  window_loop(const window_loop&) = delete;
  window_loop& operator=(const window_loop&) = delete;

  // One pass with `real_dt` seconds since the last. False once the window
  // has been closed (the store is committed by then).
  // `draw` false runs the pass without drawing (a replay catching up).
  bool step(double real_dt, bool draw = true);
  bool paused() const { return paused_ || held_; }
  // Every pass from now on is written to `r` (its real time and the input
  // polled), before anything acts on it; null stops recording.
  void record_into(recording_writer* r) { record_ = r; }
  // Every pass is also shown to `w` (the run's recording): its input first,
  // the end of its frame after.
  void watch(frame_watcher* w) { watch_ = w; }
  const frame_stats& stats() const { return stats_; }

 private:
  // Has the runtime's store tell the settings of changes; a store set since
  // (a new one has no watcher) is watched and read afresh.
  void watch_store();

  runtime& rt_;
  local_services& services_;
  presenter& window_;
  audio_device& audio_;
  settings_applier settings_;
  bool paused_ = false;  // away: the window lost the focus
  bool held_ = false;    // the player paused
  recording_writer* record_ = nullptr;
  frame_watcher* watch_ = nullptr;
  frame_view last_view_;
  vec2 last_pointer_;  // where the pointer was at the last poll
  frame_stats stats_;
};

}  // namespace engine
