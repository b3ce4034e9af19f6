// Beside the ranking's send button: a press with no best result stored still
// sends nothing (the button's rule), and this says "Play the letter shooter
// first" until the next tap elsewhere.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class sendhint : public engine::component {
 public:
  engine::entity_handle hint;  // the line shown under the button

  void update() override;
};

}  // namespace game
