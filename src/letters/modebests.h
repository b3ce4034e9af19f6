// Each letter mode's own best, beside "Time" (which the two modes share and
// the ranking button sends): `shooterbest` keeps the shooter's highest score
// under "best.shooter" and `practicebest` the practice's shortest time under
// "best.practice", for the online boards of each mode. They read the score
// counter's and the clock's class-wide state and write nothing else.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

class shooterbest : public engine::component {
 public:
  std::int32_t best = 0;  // "best.shooter" as read at start (missing: 0)

  void start() override;
  void update() override;
};

class practicebest : public engine::component {
 public:
  float best = 0.0f;  // "best.practice" as read at start
  bool kept = false;  // whether there was one

  void start() override;
  void update() override;
};

}  // namespace game
