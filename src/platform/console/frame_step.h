// One frame of the game as every host runs it: the services' clocks move on,
// the overlay on top (an advert, the rating dialog, the board) takes the
// pointer and keys from the game, queued notifications reach it, then the
// input goes in and the runtime runs its frame. The window loop and the
// console's `frame` and `run` both advance through here, so what one frame
// does cannot differ between them.
#pragma once

#include "platform/runtime/input.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"

namespace engine {

// `services` may be null: a console without them runs the runtime alone.
void frame_step(runtime& rt, local_services* services, input_events ev, double real_dt);

}  // namespace engine
