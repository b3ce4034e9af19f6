#include "taxi/teiichi.h"

#include "platform/runtime/entity.h"

namespace game {

void teiichi::start() { mark_ = owner().position().x; }

// Before each physics step: back on the mark, with no sideways speed.
void teiichi::fixed_update() {
  engine::entity& e = owner();
  const engine::vec2 p = e.position();
  if (p.x != mark_) e.set_position({mark_, p.y});
  if (const engine::vec2 v = e.velocity(); v.x != 0.0f) e.set_velocity({0.0f, v.y});
}

}  // namespace game
