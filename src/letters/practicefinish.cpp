#include "letters/practicefinish.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "letters/score.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/ui.h"

namespace game {

std::string seconds_text(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
  const double tenths = std::floor(static_cast<double>(seconds) * 10.0 + 1e-6);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f s", tenths / 10.0);
  return buf;
}

void practicefinish::update() {
  if (!shared<timer_state>().pouse) return;
  for (engine::entity_handle h : cue) show_entity(*this, h, false);
  engine::store& s = rt().store();
  // The clock has written a better time by now (in this frame or the next);
  // the best is the lower of the two in any case.
  float kept = shared<timer_state>().time;
  if (s.has(keys::Time)) kept = std::fmin(kept, s.get_float(keys::Time));
  set_label(*this, thistime, "This time: " + seconds_text(shared<timer_state>().time));
  set_label(*this, best, "Best: " + seconds_text(kept));
}

}  // namespace game
