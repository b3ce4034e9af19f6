// The SDL2_mixer device opened on a thread of its own, so that the first
// frames do not wait for the sound device (looking for one that is not there
// takes a tenth of a second or more) nor for the clips to be synthesised.
#include <SDL_thread.h>

#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/present/null_presenter.h"
#include "platform/present/sdl_presenter.h"

namespace engine {
namespace {

class opening_audio final : public audio_device {
 public:
  opening_audio(std::string assets_dir, log_fn log, log_fn library_log) {
    opener_ = std::thread([this, assets_dir = std::move(assets_dir), log = std::move(log),
                           library_log = std::move(library_log)] {
      auto real = make_sdl_audio(assets_dir, false, log, library_log);
      std::lock_guard<std::mutex> hold(lock_);
      real_ = std::move(real);
      if (paused_) real_->pause_all(true);
      if (volume_) real_->set_volume(volume_->first, volume_->second);
      if (!music_.empty()) real_->play_music(music_);
      // SDL keeps per-thread state for any thread that calls it; this one is
      // not SDL's own, so its state is given back here.
      SDL_TLSCleanup();
    });
  }

  ~opening_audio() override {
    if (opener_.joinable()) opener_.join();
  }

  void play_music(const std::string& clip) override {
    with_device([&](audio_device* d) {
      music_ = clip;
      if (d) d->play_music(clip);
    });
  }
  void stop_music() override {
    with_device([&](audio_device* d) {
      music_.clear();
      if (d) d->stop_music();
    });
  }
  void play_effect(const std::string& clip) override {
    with_device([&](audio_device* d) {
      if (d) d->play_effect(clip);  // an effect asked for before the device is open is left out
    });
  }
  void play_voice(const std::string& clip) override {
    with_device([&](audio_device* d) {
      if (d) d->play_voice(clip);
    });
  }
  void pause_all(bool paused) override {
    with_device([&](audio_device* d) {
      paused_ = paused;
      if (d) d->pause_all(paused);
    });
  }
  // The settings given before the device opened are its first levels.
  void set_volume(float music, float effects) override {
    with_device([&](audio_device* d) {
      volume_.emplace(music, effects);
      if (d) d->set_volume(music, effects);
    });
  }
  void update() override {
    with_device([&](audio_device* d) {
      if (d) d->update();
    });
  }
  levels_now levels() const override {
    std::lock_guard<std::mutex> hold(lock_);
    return real_ ? real_->levels() : levels_now{};
  }

 private:
  template <class F>
  void with_device(F&& f) {
    std::lock_guard<std::mutex> hold(lock_);
    f(real_.get());
  }

  mutable std::mutex lock_;  // real_ and what was asked for before it opened
  std::unique_ptr<audio_device> real_;
  std::string music_;
  bool paused_ = false;
  std::optional<std::pair<float, float>> volume_;  // music, effects
  std::thread opener_;                             // last: it starts once everything above is made
};

}  // namespace

std::unique_ptr<audio_device> make_sdl_audio_in_background(std::string assets_dir, bool mute,
                                                           log_fn log, log_fn library_log) {
  if (mute) return make_null_audio();
  return std::make_unique<opening_audio>(std::move(assets_dir), std::move(log),
                                         std::move(library_log));
}

}  // namespace engine
