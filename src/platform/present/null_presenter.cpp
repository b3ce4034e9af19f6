// Presenter and audio device that do nothing, for headless runs and tests.
#include "platform/present/null_presenter.h"

namespace engine {
namespace {

class null_presenter final : public presenter {
 public:
  // Leaves the events as the caller passed them: no quit, key or pointer input comes from here.
  void poll(input_events&) override {}
  void draw(const frame_view&) override {}
  // Fails on each call and writes no file, so callers must be ready for false.
  bool screenshot(const std::string&, std::string& error) override {
    error = "nothing is drawn without --render";
    return false;
  }
  bool has_window() const override { return false; }
};

// Holds no state and ignores clip names, so an unknown one passes without a message.
class null_audio final : public audio_device {
 public:
  void play_music(const std::string&) override {}
  void stop_music() override {}
  void play_effect(const std::string&) override {}
  void pause_all(bool) override {}
};

}  // namespace

std::unique_ptr<presenter> make_null_presenter() { return std::make_unique<null_presenter>(); }
std::unique_ptr<audio_device> make_null_audio() { return std::make_unique<null_audio>(); }

}  // namespace engine
