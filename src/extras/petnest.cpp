/*
 * Works out from the store on every update whether the pet can hatch, and switches nest and
 * caption together.
 */
#include "extras/petnest.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/ui.h"

namespace game {

namespace {
constexpr std::int32_t full_growth = 100;
constexpr std::int32_t last_growing_stage = 9;  // 10 to 12 are final
}  // namespace

void petnest::update() {
  engine::store& s = rt().store();
  const std::int32_t growth = s.has(keys::growth) ? s.get_int(keys::growth) : 0;
  const std::int32_t stage = s.has(keys::pet) ? s.get_int(keys::pet) : 0;
  // Growth 100 at stage 9 shows the nest; growth 99, or stage 10, hides it.
  const bool ready = growth >= full_growth && stage <= last_growing_stage;
  show_entity(*this, nest, ready);
  show_entity(*this, caption, ready);
}

}  // namespace game
