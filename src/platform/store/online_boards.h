// The online boards and the store key each one's value is read from: one
// table for the game, its recordings' checker and the service alike.
#pragma once

#include <array>
#include <string_view>

namespace engine {

enum class board_order { higher_first, lower_first };
enum class board_value { whole_part, integer, seconds };  // how a value is written on the wire

struct online_board {
  std::string_view name;  // the board's name in the service's paths
  std::string_view key;   // the store key its value is read from
  board_value value;
  board_order order;
};

inline constexpr std::array<online_board, 12> online_boards{{
    {"0", "Time", board_value::whole_part, board_order::higher_first},
    {"shooter", "best.shooter", board_value::integer, board_order::higher_first},
    {"practice", "best.practice", board_value::seconds, board_order::lower_first},
    {"asakusa", "HighScore", board_value::integer, board_order::higher_first},
    {"asakusanight", "HighScore2", board_value::integer, board_order::higher_first},
    {"shibakouen", "HighScore3", board_value::integer, board_order::higher_first},
    {"shibakouennight", "HighScore4", board_value::integer, board_order::higher_first},
    {"ginza", "HighScore5", board_value::integer, board_order::higher_first},
    {"ginzanight", "HighScore6", board_value::integer, board_order::higher_first},
    {"kabukityou", "HighScore7", board_value::integer, board_order::higher_first},
    {"kabukityounight", "HighScore8", board_value::integer, board_order::higher_first},
    {"twael", "HighScore9", board_value::integer, board_order::higher_first},
}};

// The board of that name, or null.
constexpr const online_board* find_online_board(std::string_view name) {
  for (const online_board& b : online_boards)
    if (b.name == name) return &b;
  return nullptr;
}

// The windows a board is viewed in.
inline constexpr std::array<std::string_view, 3> board_windows{"all", "week", "day"};

}  // namespace engine
