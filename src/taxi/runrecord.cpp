#include "taxi/runrecord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "platform/store/store.h"
#include "shell/resultbutton.h"
#include "taxi/fares.h"
#include "taxi/hazards.h"

namespace game {

namespace {

constexpr std::int32_t passengers_per_portion = 10;
constexpr float seconds_per_portion = 60.0f;

// Adds to a plain-read count, held at the largest integer a key can hold.
void add_to(engine::store& s, const char* key, std::int32_t n) {
  const std::int64_t sum = std::int64_t{s.get_int(key)} + n;
  const std::int64_t top = std::numeric_limits<std::int32_t>::max();
  s.set_int(key, static_cast<std::int32_t>(std::min(sum, top)));
}

}  // namespace

void runrecord::update() {
  if (recorded) return;
  if (!shared<resultbutton_state>().result) {
    driven += delta_time();
    return;
  }
  recorded = true;
  engine::store& s = rt().store();
  // A run won is one that ends with money in hand.
  if (std::floor(shared<scocou_state>().score) > 0) {
    add_to(s, "youwin", 1);
    add_to(s, "youwinconti", 1);
  } else {
    add_to(s, "youlose", 1);
    s.set_int("youwinconti", 0);
  }
  const std::int32_t portions = shared<passcou_state>().count / passengers_per_portion +
                                static_cast<std::int32_t>(driven / seconds_per_portion);
  if (portions > 0) add_to(s, "petfood", portions);
}

}  // namespace game
