// Mentality: the six touch classes (one template over the touch table, each
// with its own class-wide flag) and the step both mentality counters share.
#pragma once

#include <array>
#include <cstddef>

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"
#include "taxi/backseat.h"

namespace game {

struct touch_row {
  const char* cls;
  const char* flag;
  float change;  // added to mentality
};

// In order of precedence.
inline constexpr std::array<touch_row, 6> touch_table{{
    {"robtouch", "rob", -10},
    {"politouch", "poli", -2},
    {"dranktouch", "drank", -1},
    {"yakuzatouch", "yakuza", -1},
    {"foringnertouch", "foringner", 1},
    {"richtouch", "rich", 1},
}};

template <std::size_t K>
using touch = backseat_flag<touch_table, K>;

using robtouch = touch<0>;
using politouch = touch<1>;
using dranktouch = touch<2>;
using yakuzatouch = touch<3>;
using foringnertouch = touch<4>;
using richtouch = touch<5>;

bool& touch_flag(engine::game_context& rt, std::size_t k);

// One mentality step (apply the first raised touch flag, clamp, label, lower
// the flags, hold or freeze the clock). Returns the change applied, 0 if none.
float mentality_step(engine::component& counter, float& mencount, bool& pouse, const char* prefix);

}  // namespace game
