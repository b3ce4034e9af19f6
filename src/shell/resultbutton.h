// The end-of-run flag of a taxi stage: up while the run is over and its result
// panel shows. `resultui` raises it from a button.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class resultbutton : public engine::component {
 public:
  static inline bool result = false;

  void resultui() { result = true; }
};

}  // namespace game
