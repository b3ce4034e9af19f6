#include "shell/tokens.h"

#include "shell/keys.h"

namespace game {

bool spend_token(engine::store& s, std::int32_t& seen) {
  seen = s.get_int(keys::playtoken);
  if (seen <= 0) return false;
  s.set_int(keys::playtoken, s.get_int(keys::playtoken) - 1);
  return true;
}

}  // namespace game
