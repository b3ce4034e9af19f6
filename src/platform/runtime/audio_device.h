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
  // Loudness of the music and of the effects, each 0 (silent) to 1 (full).
  virtual void set_volume(float /*music*/, float /*effects*/) {}
};

}  // namespace engine
