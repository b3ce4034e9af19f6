// Spending a play token: plain read of "playtoken"; above 0 it is read again
// and written back one lower. Without a token nothing changes.
#pragma once

#include <cstdint>

#include "platform/store/store.h"

namespace game {

// `seen` receives the count read first. True when a token was spent.
bool spend_token(engine::store& s, std::int32_t& seen);

// count + n, held at the integer limit instead of wrapping round.
std::int32_t add_tokens(std::int32_t count, std::int32_t n);

}  // namespace game
