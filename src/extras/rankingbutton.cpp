#include "extras/rankingbutton.h"

#include <cmath>
#include <cstdint>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"

namespace game {

void rankingbutton::start() {
  engine::store& s = rt().store();
  if (s.has(keys::Time)) time = s.get_float(keys::Time);
}

void rankingbutton::rank() {
  if (!rt().store().has(keys::Time)) return;
  engine::ranking_service* ranking = rt().services().ranking;
  if (ranking == nullptr) return;
  // A damaged value (not a number, or beyond any score) is not sent.
  if (!std::isfinite(time) || std::fabs(time) >= 9.0e18f) {
    rt().log("rankingbutton: stored best result is not a number that can be sent");
    return;
  }
  ranking->submit_and_show(board, static_cast<std::int64_t>(std::trunc(time)));
}

}  // namespace game
