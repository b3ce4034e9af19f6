// Game controllers through SDL's GameController API, hot-plugged: each is
// opened when it arrives and closed when it leaves. Its buttons and left
// stick reach the game as the keys a keyboard player presses, so every scene
// and the focus between buttons take both alike:
//   D-pad, left stick  Up Down Left Right
//   A                  Return   (presses the focused button; jumps in a stage)
//   B                  Escape   (and the back key)
//   X                  Space    (drops a bomb)
//   Start              Pause
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <string>

#include "platform/runtime/presenter.h"

namespace engine {

class gamepads {
 public:
  explicit gamepads(std::function<void(const std::string&)> log) : log_(std::move(log)) {}
  ~gamepads() { close(); }
  gamepads(const gamepads&) = delete;
  gamepads& operator=(const gamepads&) = delete;

  // Takes a controller event into `ev`; false for any other event.
  bool handle(const SDL_Event& e, input_events& ev);
  // Closes every controller; before SDL's controller subsystem goes.
  void close();

 private:
  struct pad {
    SDL_GameController* controller = nullptr;
    int stick_x = 0;  // the direction the left stick holds: -1, 0 or 1
    int stick_y = 0;
  };
  void stick(pad& p, bool vertical, Sint16 value, input_events& ev);

  std::function<void(const std::string&)> log_;
  std::map<SDL_JoystickID, pad> pads_;
};

}  // namespace engine
