// The shooter's counters: the score counter `score` (letters hit plus 46 for
// each completed wave; at run end it freezes the clock and keeps a better
// score under "Time") and the elapsed-time clock `timer` (keeps a lower time
// under the same key when stopped).
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

inline constexpr std::int32_t wave_points = 46;

struct score_state {
  std::int32_t ti = 0;    // best score read at start
  std::int32_t time = 0;  // this run's score
  bool pouse = false;     // the run has ended; raised by the board
};

class score : public engine::component {
 public:
  engine::entity_handle uiText;  // own label, looked up at start

  void start() override;
  void update() override;
};

struct timer_state {
  float ti = 999.0f;   // best time read at start
  float time = 0.0f;   // seconds counted since start
  bool pouse = false;  // the clock is stopped
};

class timer : public engine::component {
 public:
  void start() override;
  void update() override;
};

// The score a run shows on its finish panel: "Score:" and the score counter's
// value, with no side effects of its own.
class finalscore : public engine::component {
 public:
  void update() override;
};

}  // namespace game
