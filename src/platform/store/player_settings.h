// The player's settings, kept in the store beside the saved progress: the
// game's settings screen writes them, the host applies them to the sound,
// the window and the frame-time display.
#pragma once

#include <cstdint>

#include "platform/store/store.h"

namespace engine {

namespace setting_keys {
inline constexpr const char* musicvolume = "musicvolume";  // percent, 0..100
inline constexpr const char* sevolume = "sevolume";        // percent, 0..100
inline constexpr const char* muteall = "muteall";          // switches: 1 on, else off
inline constexpr const char* fullscreen = "fullscreen";
inline constexpr const char* showframetime = "showframetime";
}  // namespace setting_keys

struct player_settings {
  std::int32_t music = 100;  // percent
  std::int32_t effects = 100;
  bool mute = false;
  bool fullscreen = false;
  bool show_frame_time = false;
  bool operator==(const player_settings&) const = default;
};

// A missing key reads as its default (full volume, switches off); a volume
// out of 0..100 (a store edited from outside) reads held to that range; a
// switch is on at 1 only.
std::int32_t read_volume(const store& s, const char* key);
bool read_switch(const store& s, const char* key);
player_settings read_player_settings(const store& s);

}  // namespace engine
