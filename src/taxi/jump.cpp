/*
 * Splits a jump between the two update loops: update reads the pointer and sets isJump, and
 * fixed_update spends it through make_jump, which counts the jump. Collisions with the ground
 * reset the count.
 */
#include "taxi/jump.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"

namespace game {

void jump_base::make_jump() {
  // Clearing the velocity first gives a jump made while falling the same push as one from the
  // ground.
  owner().set_velocity({0, 0});
  owner().add_force({0, force});
  isJump = false;
  ++jumpCount;
}

void jump::update() {
  if (can_jump() && rt().pointer().pressed) isJump = true;
}

void jump::fixed_update() {
  if (isJump) make_jump();
}

void jump::on_collision(engine::entity& other) {
  if (other.name() == "asphalt") jumpCount = 0;
}

void jump4::on_collision(engine::entity& other) {
  if (other.tag() == "ground") jumpCount = 0;
}

void jump5::set_slider(float v) {
  if (auto* e = resolve(slider))
    if (auto* s = e->slider()) s->value = v;
}

void jump5::start() { set_slider(0); }

void jump5::update() {
  if (can_jump() && rt().pointer().pressed) force = 100;
  if (can_jump() && rt().pointer().released) {
    isJump = true;
    set_slider(0);
  }
}

void jump5::fixed_update() {
  if (can_jump() && rt().pointer().held) {
    // Charging from 100 in steps of 20 reaches the limit of 2000 after 95 physics steps.
    if (force < 2000) force += 20;
    set_slider(force);
  }
  if (isJump) make_jump();
}

void jump5::on_collision(engine::entity& other) {
  if (other.tag() == "ground") jumpCount = 0;
}

}  // namespace game
