#include "letters/modebests.h"

#include <cmath>

#include "letters/score.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"

namespace game {

void shooterbest::start() { best = rt().store().get_int(keys::best_shooter, 0); }

void shooterbest::update() {
  if (!score::pouse || score::time <= best) return;
  best = score::time;
  rt().store().set_int(keys::best_shooter, best);
}

void practicebest::start() {
  engine::store& s = rt().store();
  kept = s.has(keys::best_practice);
  best = kept ? s.get_float(keys::best_practice) : 0.0f;
}

void practicebest::update() {
  if (!timer::pouse || !std::isfinite(timer::time)) return;
  if (kept && !(timer::time < best)) return;
  kept = true;
  best = timer::time;
  rt().store().set_float(keys::best_practice, best);
}

}  // namespace game
