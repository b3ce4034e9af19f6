// Token buckets per player and per address, kept in Redis so that every
// copy of rankd draws from the same ones.
#pragma once

#include <string>

#include "redis/connection.h"
#include "settings.h"

namespace rankd {

// Takes one token from the address's bucket and (when `player` is given)
// the player's; answers 0, or the milliseconds to wait when either is empty
// (then neither is charged).
long long take_token(redis_link& link, const settings& s, const std::string& address,
                     const std::string& player);

// The same as a command for a pipeline (empty when no bucket applies), and
// what its reply means.
std::vector<std::string> take_token_command(redis_link& link, const settings& s,
                                            const std::string& address, const std::string& player);
long long token_wait_ms(const reply& r);

// The buckets' keys.
std::string address_limit_key(const std::string& address);
std::string player_limit_key(const std::string& player);

}  // namespace rankd
