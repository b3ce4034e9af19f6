/*
 * Recomputes each crack every frame from the stored growth and stage: growth 60 shows the first
 * two, and a nonzero stage hides all.
 */
#include "extras/eggcracks.h"

#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/ui.h"

namespace game {

void eggcracks::update() {
  engine::store& s = rt().store();
  const std::int32_t growth = s.has(keys::growth) ? s.get_int(keys::growth) : 0;
  const bool egg = (s.has(keys::pet) ? s.get_int(keys::pet) : 0) == 0;
  for (std::size_t k = 0; k < cracks.size(); ++k)
    show_entity(*this, cracks[k], egg && growth >= marks[k]);
}

}  // namespace game
