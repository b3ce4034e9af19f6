// Presentation cues: short sounds for what happens in play, beside the sound
// manager (which they never call). A cue NAME plays the clip cue_NAME on the
// audio device's effect channels and is heard as "cue NAME".
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace game {

void play_cue(const engine::component& c, const std::string& name);

// A value watched from one frame to the next: what it did since the last look.
template <class T>
struct watched {
  T last{};
  void reset(T now) { last = now; }
  // The change since the last look (now - last), then remembers now.
  T step(T now) {
    const T change = now - last;
    last = now;
    return change;
  }
  // Whether it rose from false to true since the last look.
  bool rose(T now) {
    const bool up = now && !last;
    last = now;
    return up;
  }
};

}  // namespace game
