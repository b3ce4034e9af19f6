// Reading a board: the top N of a window, or the rows around one player;
// verified rows first, then the unverified ones, listed apart below them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "boards.h"
#include "redis/connection.h"

namespace rankd {

// {rows:[{rank, name, value, at, verified}]}
nlohmann::json top_rows(redis_link& link, const board_def& b, const std::string& tag, int n);
nlohmann::json rows_around(redis_link& link, const board_def& b, const std::string& tag,
                           const std::string& player, int k);

}  // namespace rankd
