// What plays sound. Implementations live in present/.
#pragma once

#include <string>

namespace engine {

class audio_device {
 public:
  virtual ~audio_device() = default;
  virtual void play_music(const std::string& clip) = 0;  // from its beginning, looping
  virtual void stop_music() = 0;
  virtual void play_effect(const std::string& clip) = 0;  // once, over the music
  virtual void pause_all(bool paused) = 0;
  // A letter's spoken name: it follows the effects volume, and while it
  // plays the music and the other effects dip (see voice_duck).
  virtual void play_voice(const std::string& clip) { play_effect(clip); }
  // Loudness of the music and of the effects, each 0 (silent) to 1 (full).
  virtual void set_volume(float /*music*/, float /*effects*/) {}
  // Once a frame: lets the dip end when the name has been said.
  virtual void update() {}
  // What the mixer plays at now, each 0 to 1 (all 0 without a device).
  struct levels_now {
    float music = 0, effects = 0, voice = 0;
  };
  virtual levels_now levels() const { return {}; }
};

// While a name plays, the music and every other effect (those already
// sounding too, so a board-clear sound just before it cannot cover it) play
// at a quarter of their level: 12 dB down.
constexpr float voice_duck = 0.25f;

}  // namespace engine
