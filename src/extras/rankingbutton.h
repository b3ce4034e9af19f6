// Sends the stored best result of the letter modes to the online ranking
// board and opens the board.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class rankingbutton : public engine::component {
 public:
  static constexpr int board = 0;
  float time = 0.0f;  // "Time" as read at start

  void start() override;
  void rank();

 private:
  bool float_kept_ = true;  // "Time" held a float at start (or nothing)
};

}  // namespace game
