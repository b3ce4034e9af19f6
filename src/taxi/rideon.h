// Boarding: a passenger that touches the taxi's back seat raises the
// class-wide boarding flag and leaves the street.
#pragma once

#include "platform/runtime/component.h"

namespace game {

struct rideon_state {
  bool passenger = false;  // boarded, not yet counted
};

class rideon : public engine::component {
 public:
  void on_trigger(engine::entity& other) override;
};

}  // namespace game
