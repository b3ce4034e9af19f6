#include "platform/host/window_loop.h"

#include <algorithm>
#include <utility>

#include "platform/frame/frame_step.h"

namespace engine {

window_loop::window_loop(runtime& rt, local_services& services, presenter& window,
                         audio_device& audio, forced_settings forced)
    : rt_(rt), services_(services), window_(window), audio_(audio), settings_(forced) {
  watch_store();
  settings_.apply(rt_.store(), audio_, window_);
}

// The store tells the settings when one changes, rather than a read each frame.
void window_loop::watch_store() {
  if (rt_.store().watched()) return;
  rt_.store().watch([this](const std::string& key) { settings_.note_change(key); });
  settings_.note_change("");
}

window_loop::~window_loop() { rt_.store().watch({}); }

bool window_loop::step(double real_dt, bool draw) {
  input_events ev;
  window_.poll(ev);
  if (watch_) real_dt = watch_->input(real_dt, ev);
  if (record_) record_->frame(real_dt, ev);
  if (ev.quit) {
    rt_.store().commit();
    return false;
  }
  // Input in the window means the player is here, whatever the focus events
  // said (without a window manager a focus gain may never come).
  const bool moved = ev.pointer.x != last_pointer_.x || ev.pointer.y != last_pointer_.y;
  const bool input = ev.pointer_down || ev.pointer_up || !ev.keys_down.empty() ||
                     !ev.keys_up.empty() || ev.back || moved;
  last_pointer_ = ev.pointer;
  if (ev.focus_lost && !ev.focus_gained && !input && !paused_) {
    paused_ = true;
    audio_.pause_all(true);
    rt_.store().commit();
    // Going to the background may end the process without warning: leave
    // nothing in the store's -wal.
    rt_.store().checkpoint();
  }
  if (paused_ && (ev.focus_gained || input)) {
    paused_ = false;
    if (!held_) audio_.pause_all(false);
    if (!input) return true;                // the time away is not a frame
    real_dt = std::min(real_dt, 1.0 / 60);  // nor is it when a tap brings the game back
  }
  if (paused_) return true;
  for (const std::string& k : ev.keys_down) {
    if (k == "F11") settings_.toggle_fullscreen(rt_.store(), window_);
    if (k == "Pause") {
      held_ = !held_;
      audio_.pause_all(held_);
      if (held_) rt_.store().commit();
    }
  }
  if (held_) {
    // The game stands still under a line saying how to go on.
    frame_view still = last_view_;
    still.overlay = "Paused: press Start or Pause to go on";
    window_.draw(still);
    return true;
  }

  frame_step(rt_, &services_, std::move(ev), real_dt);
  if (watch_) watch_->after();
  watch_store();
  settings_.apply(rt_.store(), audio_, window_);
  audio_.update();
  if (!draw) {
    stats_.add(real_dt);
    return true;
  }
  frame_view view = rt_.view();
  services_.draw(view);
  if (settings_.show_frame_time()) view.overlay = stats_.overlay();
  window_.draw(view);
  last_view_ = std::move(view);
  stats_.add(real_dt);
  return true;
}

}  // namespace engine
