// The driver's mentality on the district stages: reads the touch flags each
// frame, keeps mentality within 0..10, and halts the run at 0. `oldtaximen`
// is the final stage's counter of the same design, without panels.
#pragma once

#include "platform/runtime/component.h"

namespace game {

// Class-wide state the pause and continue controls read and write.
struct mencou_state {
  float mencount = 0;
  bool pouse = false;
  bool cryui = false;
  bool smileui = false;
};

class mencou : public engine::component {
 public:
  float count = 3;  // starting mentality
  engine::entity_handle cryUI;
  float crytime = 1;
  engine::entity_handle smileUI;
  float smiletime = 1;

  void start() override;
  void update() override;
};

struct oldtaximen_state {
  float mencount = 0;
  bool pouse = false;
};

class oldtaximen : public engine::component {
 public:
  void start() override;
  void update() override;
};

}  // namespace game
