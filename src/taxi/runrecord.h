// The record of each finished taxi run, kept for the side screens: wins,
// losses and the winning streak (achievements, the pet's line) and pet food
// earned by passengers. It sits on the shared end-run button, which is shown
// for the whole run, so it sees the run end in that very frame; the result
// panel stays hidden until the run ends and would only start a frame later,
// when a quick Title or Play again could already have lowered the flag.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class runrecord : public engine::component {
 public:
  bool recorded = false;  // this run is on record; a restart brings a fresh component

  void update() override;
};

}  // namespace game
