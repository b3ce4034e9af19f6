// One frame of the game as every host runs it: the services' clocks move on,
// the overlay on top (an advert, the rating dialog, the board) takes the
// pointer and keys from the game, queued notifications reach it, then the
// input goes in and the runtime runs its frame. The window loop and the
// console's `frame` and `run` both advance through here, so what one frame
// does cannot differ between them.
#pragma once

#include <string>

#include "platform/runtime/input.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"

namespace engine {

// Watches a host's frames (the run's recording): the console's scene loads
// and button presses as they happen, each frame's input and time just before
// it goes in, and the end of each frame.
class frame_watcher {
 public:
  enum class console_event { load, press };
  virtual ~frame_watcher() = default;
  virtual void event(console_event what, const std::string& name) = 0;
  // Returns the frame time the game is to be given (what a recording can hold).
  virtual double input(double real_dt, const input_events& ev) = 0;
  virtual void after() = 0;
};

// The first shown, pressable button bound to operation `op` of class `cls`
// (a handler set at run time replaces the scene's binding), as the console's
// `press` finds it; null when there is none.
entity* button_bound(runtime& rt, const std::string& cls, const std::string& op);

// `services` may be null: a console without them runs the runtime alone.
void frame_step(runtime& rt, local_services* services, input_events ev, double real_dt);

}  // namespace engine
