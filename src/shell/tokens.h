// Spending a play token: plain read of "playtoken"; above 0 it is read again
// and written back one lower. Without a token nothing changes.
#pragma once

#include <cstdint>

#include "platform/store/store.h"

namespace game {

// `seen` receives the count read first. True when a token was spent.
bool spend_token(engine::store& s, std::int32_t& seen);

}  // namespace game
