#include "extras/rankingbutton.h"

#include <cmath>
#include <cstdint>
#include <variant>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"

namespace game {

void rankingbutton::start() {
  engine::store& s = rt().store();
  const auto kept = s.get(keys::Time);
  // Only a float is a best result; one of the other type is damage, not 0.
  float_kept_ = !kept || std::holds_alternative<float>(*kept);
  if (kept && float_kept_) time = std::get<float>(*kept);
}

void rankingbutton::rank() {
  if (!rt().store().has(keys::Time)) return;
  engine::ranking_service* ranking = rt().services().ranking;
  if (ranking == nullptr) return;
  // A damaged value (of the wrong type, not a number, below 0 or beyond any
  // score) is not sent: scores and times are never negative.
  if (!float_kept_ || !std::isfinite(time) || time < 0.0f || time >= 9.0e18f) {
    rt().log("rankingbutton: stored best result is not a number that can be sent");
    return;
  }
  ranking->submit_and_show(board, static_cast<std::int64_t>(std::trunc(time)));
}

}  // namespace game
