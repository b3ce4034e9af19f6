// The player's craft: its lane, the two lane buttons, what it collects and
// what hits it, pick-ups that vanish on reaching it, and the game-over sensor.
#pragma once

#include "platform/runtime/component.h"

namespace game {

inline constexpr int lane_count = 7;

// The craft's position in lane 1..7 (x -7, the board's row heights).
engine::vec2 lane_position(int lane);

// On the craft: puts it in its lane every physics step.
class moveablerange : public engine::component {
 public:
  void fixed_update() override;
};

// Lane button: one lane higher in number, which is lower on screen.
class playerup : public engine::component {
 public:
  void playerup1();
};

// Lane button: one lane lower in number, which is higher on screen.
class playerdown : public engine::component {
 public:
  void playerdown1();
};

// On the craft: items become bombs; an enemy shot blinks the craft and locks
// the lane buttons for 1 s.
class itemanddamage : public engine::component {
 public:
  void on_trigger(engine::entity& other) override;
  void playercolor0();
  void playercolor1();
  void playerHit();

 private:
  void shift_alpha(float by);
};

// On items and enemy shots: they vanish just after touching the craft.
class playerhititem : public engine::component {
 public:
  void on_trigger(engine::entity& other) override;
  void destroy();
};

// The game-over sensor: touching "ground" ends the run.
class gameover : public engine::component {
 public:
  void on_trigger(engine::entity& other) override;
};

}  // namespace game
