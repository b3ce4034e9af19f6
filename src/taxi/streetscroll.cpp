#include "taxi/streetscroll.h"

#include <cmath>

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"

namespace game {

void streetscroll::start() { home_ = owner().local_position(); }

void streetscroll::update() {
  if (tile <= 0.0f) return;
  // The same quickening the movers get for every wave cleared in the shooter.
  const float waves = static_cast<float>(shared<gamemanager_state>().kananum2);
  moved_ += drift * (1.0f + 0.5f * waves) * depth * delta_time();
  moved_ = std::fmod(moved_, tile);
  owner().set_local_position({home_.x - moved_, home_.y});
}

}  // namespace game
