// Input as a presenter gathers it while polling events, for the next frame.
#pragma once

#include <string>
#include <vector>

#include "platform/base/vec2.h"

namespace engine {

struct input_events {
  bool quit = false;
  bool focus_lost = false;  // minimised, hidden or in the background
  bool focus_gained = false;
  bool pointer_down = false;           // went down this poll
  bool pointer_up = false;             // went up this poll
  bool pointer_held = false;           // is down now
  vec2 pointer;                        // canvas reference pixels
  std::vector<std::string> keys_down;  // SDL key names pressed this poll ("Up", "Space", "F11")
  std::vector<std::string> keys_up;
  bool back = false;  // Android back key or Escape
  std::string text;   // UTF-8 typed this poll (for a name being entered)
};

}  // namespace engine
