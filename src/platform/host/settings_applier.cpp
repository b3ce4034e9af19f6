/*
 * Compares the stored settings with those last applied and passes on only the differences.
 * note_change() marks them stale, and the next apply() reads them again. Switches forced at the
 * start override the stored values without changing them.
 */
#include "platform/host/settings_applier.h"

namespace engine {

void settings_applier::note_change(const std::string& key) {
  for (const char* k : {setting_keys::musicvolume, setting_keys::sevolume, setting_keys::muteall,
                        setting_keys::fullscreen, setting_keys::showframetime})
    if (key.empty() || key == k) stale_ = true;
}

void settings_applier::apply(const store& s, audio_device& audio, presenter& window) {
  if (!stale_ && last_) return;
  stale_ = false;
  const player_settings now = read_player_settings(s);
  const bool first = !last_;
  if (first || now.music != last_->music || now.effects != last_->effects ||
      now.mute != last_->mute) {
    const bool silent = forced_.mute || now.mute;
    // Stored volumes are percentages: 35 becomes 0.35.
    audio.set_volume(silent ? 0.0f : static_cast<float>(now.music) / 100.0f,
                     silent ? 0.0f : static_cast<float>(now.effects) / 100.0f);
  }
  // Forced full screen is set once; later stored changes leave the window alone.
  if (forced_.fullscreen) {
    if (first) window.set_fullscreen(true);
  } else if (first || now.fullscreen != last_->fullscreen) {
    window.set_fullscreen(now.fullscreen);
  }
  last_ = now;
}

void settings_applier::toggle_fullscreen(store& s, presenter& window) {
  if (forced_.fullscreen) {
    forced_window_full_ = !forced_window_full_;
    window.set_fullscreen(forced_window_full_);
    return;
  }
  // Only the store changes here; the window follows at the apply() after note_change() hears of
  // the key.
  s.set_int(setting_keys::fullscreen, read_switch(s, setting_keys::fullscreen) ? 0 : 1);
}

}  // namespace engine
