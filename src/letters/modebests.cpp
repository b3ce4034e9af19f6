/*
 * Both components wait for their counter's pause flag, then store its value only when it beats the
 * best held.
 */
#include "letters/modebests.h"

#include <cmath>

#include "letters/score.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"

namespace game {

void shooterbest::start() { best = rt().store().get_int(keys::best_shooter, 0); }

void shooterbest::update() {
  // While the flag stays up, a score already saved equals best and returns here, so the store is
  // not rewritten every frame.
  if (!shared<score_state>().pouse || shared<score_state>().time <= best) return;
  best = shared<score_state>().time;
  rt().store().set_int(keys::best_shooter, best);
}

void practicebest::start() {
  engine::store& s = rt().store();
  kept = s.has(keys::best_practice);
  best = kept ? s.get_float(keys::best_practice) : 0.0f;
}

void practicebest::update() {
  if (!shared<timer_state>().pouse || !std::isfinite(shared<timer_state>().time)) return;
  // With no kept time best is 0, which no real time could undercut, so the first finite one skips
  // the comparison.
  if (kept && !(shared<timer_state>().time < best)) return;
  kept = true;
  best = shared<timer_state>().time;
  rt().store().set_float(keys::best_practice, best);
}

}  // namespace game
