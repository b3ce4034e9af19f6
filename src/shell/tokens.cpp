/*
 * Takes one token from the stored count, or adds to a count without overflow.
 */
#include "shell/tokens.h"

#include <algorithm>
#include <limits>

#include "shell/keys.h"

namespace game {

bool spend_token(engine::store& s, std::int32_t& seen) {
  seen = s.get_int(keys::playtoken);
  if (seen <= 0) return false;
  s.set_int(keys::playtoken, s.get_int(keys::playtoken) - 1);
  return true;
}

std::int32_t add_tokens(std::int32_t count, std::int32_t n) {
  // Widening before the addition avoids signed overflow: 2147483647 + 5 is then held at
  // 2147483647.
  std::int64_t sum = std::int64_t{count} + n;
  sum = std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(sum);
}

}  // namespace game
