// A panel that stays up for a while: the earnings and mood pop-ups.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"

namespace game {

// While `up`, counts `time` down by the frame's game time; at zero hides
// `panel`, lowers `up` and sets `time` back to `reset` for the next showing.
inline void count_down_popup(engine::component& c, bool& up, float& time,
                             engine::entity_handle panel, float reset) {
  if (!up) return;
  time -= c.delta_time();
  if (time <= 0) {
    up = false;
    if (auto* p = c.resolve(panel)) p->show(false);
    time = reset;
  }
}

}  // namespace game
