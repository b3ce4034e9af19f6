#include "platform/present/sdl_presenter.h"

namespace engine {

std::unique_ptr<presenter> make_window_presenter(const window_options&, std::string& error) {
  error = "window not available yet";
  return nullptr;
}
std::unique_ptr<presenter> make_offscreen_presenter(std::string, std::string& error, log_fn) {
  error = "offscreen rendering not available yet";
  return nullptr;
}
std::unique_ptr<audio_device> make_sdl_audio(std::string, bool, log_fn) { return make_null_audio(); }

}  // namespace engine
