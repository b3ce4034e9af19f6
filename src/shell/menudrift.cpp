/*
 * Computes the position afresh each frame from the home position and the accumulated time and
 * rise, so the bob never builds up.
 */
#include "shell/menudrift.h"

#include <cmath>

#include "platform/runtime/entity.h"

namespace game {

void menudrift::start() {
  home_ = owner().local_position();
  risen_ = 0.0f;
  time_ = phase;
}

void menudrift::update() {
  const float dt = delta_time();
  time_ += dt;
  float y = home_.y;
  if (rise != 0.0f && high > low) {
    risen_ += rise * dt;
    // Past `high`, start again from `low`, keeping the overshoot.
    float along = std::fmod(home_.y - low + risen_, high - low);
    // fmod keeps the dividend's sign. With low -1 and high 1, -0.5 becomes 1.5, giving y 0.5.
    if (along < 0.0f) along += high - low;
    y = low + along;
  }
  if (bob != 0.0f && period > 0.0f) y += bob * std::sin(6.2831853f * time_ / period);
  owner().set_local_position({home_.x, y});
}

}  // namespace game
