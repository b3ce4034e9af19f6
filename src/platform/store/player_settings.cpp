/*
 * Builds the settings from a store through two small readers, one for volumes and one for
 * switches, so bad stored values are put right here.
 */
#include "platform/store/player_settings.h"

#include <algorithm>

namespace engine {

std::int32_t read_volume(const store& s, const char* key) {
  // A stored 250 reads as 100, and -5 as 0.
  return std::clamp(s.get_int(key, 100), 0, 100);
}

bool read_switch(const store& s, const char* key) { return s.get_int(key, 0) == 1; }

player_settings read_player_settings(const store& s) {
  player_settings p;
  p.music = read_volume(s, setting_keys::musicvolume);
  p.effects = read_volume(s, setting_keys::sevolume);
  p.mute = read_switch(s, setting_keys::muteall);
  p.fullscreen = read_switch(s, setting_keys::fullscreen);
  p.show_frame_time = read_switch(s, setting_keys::showframetime);
  return p;
}

}  // namespace engine
