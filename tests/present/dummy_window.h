// The real window presenter over SDL's dummy video driver, so keyboard and
// controller events can be pushed through SDL's own queue without a display.
#pragma once

#include <SDL2/SDL.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "kit/environment.h"
#include "platform/present/sdl_presenter.h"

namespace present_test {

// Null, with `error` set, where there is no dummy driver. The dummy window
// never has the focus, without which SDL drops controller input, so events
// in the background are let through.
inline std::unique_ptr<engine::presenter> dummy_window(const std::string& assets_dir,
                                                       std::function<void(const std::string&)> log,
                                                       std::string& error) {
  test_kit::set_env("SDL_VIDEODRIVER", "dummy");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  engine::window_options options;
  options.assets_dir = assets_dir;
  options.log = std::move(log);
  auto window = engine::make_window_presenter(options, error);
  test_kit::unset_env("SDL_VIDEODRIVER");
  return window;
}

}  // namespace present_test
