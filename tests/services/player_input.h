// What a player does to a service's screen, as the window hands it over.
#pragma once

#include "platform/runtime/input.h"

namespace services_test {

// A tap (its release) at a point of the 1280x720 canvas.
inline engine::input_events tap_at(float x, float y) {
  engine::input_events ev;
  ev.pointer_up = true;
  ev.pointer = {x, y};
  return ev;
}

// The back key (Escape).
inline engine::input_events back_key() {
  engine::input_events ev;
  ev.back = true;
  return ev;
}

}  // namespace services_test
