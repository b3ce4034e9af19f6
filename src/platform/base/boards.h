// The online ranking boards: each board's name on the wire, the store key its
// value is read from, and how the value is ordered and written. One table for
// the game, its verifier and the ranking service.
#pragma once

#include <array>
#include <string_view>

namespace engine {

struct board_info {
  std::string_view name;  // as in /v1/boards/{name}
  std::string_view key;   // the store key holding the player's best
  bool lower_first;       // times: the lower value ranks first
  bool seconds;           // written with 3 decimals; otherwise a whole number
  bool windows;           // kept per day and week as well as for all time
};

inline constexpr std::array<board_info, 12> boards = {{
    {"0", "Time", false, false, false},  // the whole part of "Time", as the ranking button sends it
    {"shooter", "best.shooter", false, false, true},
    {"practice", "best.practice", true, true, true},
    {"asakusa", "HighScore", false, false, true},
    {"asakusanight", "HighScore2", false, false, true},
    {"shibakouen", "HighScore3", false, false, true},
    {"shibakouennight", "HighScore4", false, false, true},
    {"ginza", "HighScore5", false, false, true},
    {"ginzanight", "HighScore6", false, false, true},
    {"kabukityou", "HighScore7", false, false, true},
    {"kabukityounight", "HighScore8", false, false, true},
    {"twael", "HighScore9", false, false, true},
}};

// Null when no board has that name.
constexpr const board_info* find_board(std::string_view name) {
  for (const board_info& b : boards)
    if (b.name == name) return &b;
  return nullptr;
}

}  // namespace engine
