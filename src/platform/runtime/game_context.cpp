// The random source and the audio facade game components reach through
// the game context.
#include "platform/runtime/game_context.h"

#include "platform/base/uniform_draw.h"
#include "platform/runtime/audio_device.h"

namespace engine {

std::int32_t random_source::range(std::int32_t a, std::int32_t b) {
  if (b <= a) return a;
  // Unbiased, and drawn the same in every build (recordings replay anywhere).
  return uniform_between(gen_, a, b - 1);
}

void audio_facade::music(const std::string& clip, const std::string& kind) {
  if (device_) device_->play_music(clip);
  actions_.push_back("music " + kind);
}

void audio_facade::stop_music() {
  if (device_) device_->stop_music();
  actions_.push_back("music stop");
}

void audio_facade::effect(const std::string& clip, const std::string& kind) {
  if (device_) device_->play_effect(clip);
  actions_.push_back("effect " + kind);
}

void audio_facade::cue(const std::string& clip, const std::string& heard) {
  if (device_) device_->play_effect(clip);
  actions_.push_back(heard);
}

void audio_facade::voice(const std::string& clip, const std::string& heard) {
  if (device_) device_->play_voice(clip);
  actions_.push_back(heard);
}

std::vector<std::string> audio_facade::take_actions() {
  std::vector<std::string> out;
  out.swap(actions_);
  return out;
}

}  // namespace engine
