// The end-of-run flag of a taxi stage: up while the run is over and its result
// panel shows. `resultui` raises it from a button.
#pragma once

#include "platform/runtime/component.h"

namespace game {

struct resultbutton_state {
  bool result = false;
};

class resultbutton : public engine::component {
 public:
  void resultui() { shared<resultbutton_state>().result = true; }
};

}  // namespace game
