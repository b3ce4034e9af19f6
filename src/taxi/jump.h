// The taxi's jump: a tap asks for a jump, the next physics step makes it
// from zero velocity, and landing clears the count. `jump` lands only on the
// entity named "asphalt", `jump4` on anything tagged "ground"; `jump5`
// charges its force while the finger is held and shows it on a slider.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

class jump_base : public engine::component {
 public:
  float MAX_JUMP_COUNT = 3;
  float force = 400;
  std::int32_t jumpCount = 0;
  bool isJump = false;

 protected:
  bool can_jump() const { return static_cast<float>(jumpCount) < MAX_JUMP_COUNT; }
  // Zero the velocity and push up with `force` during this one step.
  void make_jump();
};

class jump : public jump_base {
 public:
  void update() override;
  void fixed_update() override;
  void on_collision(engine::entity& other) override;
};

class jump4 : public jump {
 public:
  jump4() { MAX_JUMP_COUNT = 4; }
  void on_collision(engine::entity& other) override;
};

class jump5 : public jump_base {
 public:
  engine::entity_handle slider;

  jump5() {
    MAX_JUMP_COUNT = 5;
    force = 1;
  }
  void start() override;
  void update() override;
  void fixed_update() override;
  void on_collision(engine::entity& other) override;

 private:
  void set_slider(float v);
};

}  // namespace game
