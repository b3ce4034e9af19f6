// Sound in a page. Browsers let a page sound only after a tap, and making the
// mixer synthesises every clip, so the real device is opened after the first
// frame is on screen rather than before it. Until then the music asked for is
// remembered (and started on opening) and effects, which could not be heard
// yet, are dropped.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/runtime/audio_device.h"

namespace engine {

class page_audio final : public audio_device {
 public:
  bool opened() const { return real_ != nullptr; }
  void open(std::unique_ptr<audio_device> real) {
    real_ = std::move(real);
    if (paused_) real_->pause_all(true);
    if (volume_) real_->set_volume(volume_->first, volume_->second);
    if (!music_.empty()) real_->play_music(music_);
  }

  void play_music(const std::string& clip) override {
    music_ = clip;
    if (real_) real_->play_music(clip);
  }
  void stop_music() override {
    music_.clear();
    if (real_) real_->stop_music();
  }
  void play_effect(const std::string& clip) override {
    if (real_) real_->play_effect(clip);
  }
  void play_voice(const std::string& clip) override {
    if (real_) real_->play_voice(clip);
  }
  void pause_all(bool paused) override {
    paused_ = paused;
    if (real_) real_->pause_all(paused);
  }
  // The settings given before the device opened are its first levels.
  void set_volume(float music, float effects) override {
    volume_.emplace(music, effects);
    if (real_) real_->set_volume(music, effects);
  }
  void update() override {
    if (real_) real_->update();
  }
  levels_now levels() const override { return real_ ? real_->levels() : levels_now{}; }

 private:
  std::unique_ptr<audio_device> real_;
  std::string music_;
  bool paused_ = false;
  std::optional<std::pair<float, float>> volume_;  // music, effects
};

}  // namespace engine
