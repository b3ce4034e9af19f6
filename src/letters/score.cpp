#include "letters/score.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/labels.h"

namespace game {

namespace {

// A stored float with its fraction dropped. A damaged value (not a number, or
// beyond the integer range) must not reach the conversion, which would be
// undefined: it reads as the nearest integer, or 0.
std::int32_t whole_part(float v) {
  if (std::isnan(v)) return 0;
  constexpr float top = 2147483520.0f;  // largest float below 2^31
  if (v >= top) return std::numeric_limits<std::int32_t>::max();
  if (v <= -top) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

engine::entity_handle own_label(const engine::component& c) {
  return c.owner().label() ? c.owner().handle() : engine::entity_handle{};
}

}  // namespace

void score::start() {
  auto& [ti, time, pouse] = shared<score_state>();
  uiText = own_label(*this);
  time = 0;
  pouse = false;
  auto& s = rt().store();
  ti = s.has(keys::Time) ? whole_part(s.get_float(keys::Time)) : 0;
}

void score::update() {
  auto& [ti, time, pouse] = shared<score_state>();
  // Counted wide and held in range, so values written from outside cannot overflow.
  const std::int64_t points = std::int64_t{shared<gamemanager_state>().kananum} +
                              std::int64_t{wave_points} * shared<gamemanager_state>().kananum2;
  time = static_cast<std::int32_t>(std::clamp<std::int64_t>(
      points, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  owner().set_text(label_text("", time));
  if (pouse) {
    if (ti < time) rt().store().set_float(keys::Time, static_cast<float>(time));
    rt().set_speed(0.0f);
  }
}

void timer::start() {
  auto& [ti, time, pouse] = shared<timer_state>();
  time = 0.0f;
  pouse = false;
  auto& s = rt().store();
  ti = s.has(keys::Time) ? s.get_float(keys::Time) : 999.0f;
}

void timer::update() {
  auto& [ti, time, pouse] = shared<timer_state>();
  if (!pouse) time += delta_time();
  owner().set_text(label_text("", time));
  if (pouse) {
    if (ti > time) rt().store().set_float(keys::Time, time);
    rt().set_speed(0.0f);
  }
}

void finalscore::update() { owner().set_text(label_text("Score:", shared<score_state>().time)); }

}  // namespace game
