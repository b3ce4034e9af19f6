// Applies the player's settings from the store to the sound, the window and
// the frame-time display: at start, and again in the frame they change.
// What the command line asks for holds for the whole run; a setting changed
// meanwhile is kept and applies from the next start.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/audio_device.h"
#include "platform/runtime/presenter.h"
#include "platform/store/player_settings.h"
#include "platform/store/store.h"

namespace engine {

struct forced_settings {
  bool mute = false;             // --mute: no sound at all
  bool fullscreen = false;       // --fullscreen
  bool show_frame_time = false;  // --fps
};

class settings_applier {
 public:
  explicit settings_applier(forced_settings forced) : forced_(forced) {}

  // Hands on what changed since the last call; everything on the first.
  // After the first it reads the store only once told of a change.
  void apply(const store& s, audio_device& audio, presenter& window);
  // The store's change of `key` (empty: everything): marks the settings
  // for reading again when it is one of theirs.
  void note_change(const std::string& key);
  // F11: flips the stored full-screen setting; under --fullscreen only the
  // window, for this run.
  void toggle_fullscreen(store& s, presenter& window);
  bool show_frame_time() const {
    return forced_.show_frame_time || (last_ && last_->show_frame_time);
  }

 private:
  forced_settings forced_;
  std::optional<player_settings> last_;
  bool forced_window_full_ = true;  // the window's state under --fullscreen
  bool stale_ = true;               // a setting changed since the last read
};

}  // namespace engine
