// Boarding: a passenger that touches the taxi's back seat raises the
// class-wide boarding flag and leaves the street.
#pragma once

#include "platform/runtime/component.h"

namespace game {

struct rideon_state {
  static inline bool passenger = false;  // boarded, not yet counted
};

class rideon : public engine::component, public rideon_state {
 public:
  void on_trigger(engine::entity& other) override;
};

}  // namespace game
