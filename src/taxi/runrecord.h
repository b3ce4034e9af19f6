// The record of each finished taxi run, kept for the side screens: wins,
// losses and the winning streak (achievements, the pet's line) and pet food:
// a portion for every full minute of game time on the road and for every ten
// passengers, so that a player who drives regularly hatches the pet's egg
// within about an hour. It sits on the shared end-run button, which is shown
// for the whole run, so it sees the run end in that very frame; the result
// panel stays hidden until the run ends and would only start a frame later,
// when a quick Title or Play again could already have lowered the flag.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class runrecord : public engine::component {
 public:
  bool recorded = false;  // this run is on record; a restart brings a fresh component
  float driven = 0.0f;    // game seconds of this run so far (a frozen clock adds none)

  void update() override;
};

}  // namespace game
