// The SDL2_mixer device opened on a thread of its own, so that the first
// frames do not wait for the sound device (looking for one that is not there
// takes a tenth of a second or more) nor for the clips to be synthesised.
#include <SDL_thread.h>

#include <mutex>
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
  void pause_all(bool paused) override {
    with_device([&](audio_device* d) {
      paused_ = paused;
      if (d) d->pause_all(paused);
    });
  }

 private:
  template <class F>
  void with_device(F&& f) {
    std::lock_guard<std::mutex> hold(lock_);
    f(real_.get());
  }

  std::mutex lock_;  // real_ and what was asked for before it opened
  std::unique_ptr<audio_device> real_;
  std::string music_;
  bool paused_ = false;
  std::thread opener_;  // last: it starts once everything above is made
};

}  // namespace

std::unique_ptr<audio_device> make_sdl_audio_in_background(std::string assets_dir, bool mute,
                                                           log_fn log, log_fn library_log) {
  if (mute) return make_null_audio();
  return std::make_unique<opening_audio>(std::move(assets_dir), std::move(log), std::move(library_log));
}

}  // namespace engine
