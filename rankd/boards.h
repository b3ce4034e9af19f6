// The boards: their names, orders and windows, the Redis keys of a board's
// rows, how a row's tie-break is kept, and what value a run can plausibly reach.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace rankd {

enum class value_kind { integer, seconds };

// A board of the game's table (platform/base/boards.h) as the service sees it.
struct board_def {
  std::string name;
  bool higher_first;
  bool windows;  // all, week and day; false: all time only
  value_kind kind;
  std::string
      bound;  // which plausibility rule applies: "shooter", "practice", "time", "fare", "twael"
};

const board_def* find_board(const std::string& name);
const std::vector<board_def>& all_boards();

enum class window { all, week, day };
std::optional<window> parse_window(const std::string& text);

// The window's part of a key at `at_ms` (Unix milliseconds): "all",
// "w20261228" (the week's Monday, UTC) or "d20261231".
std::string window_tag(window w, std::int64_t at_ms);
// Seconds the window's rows are kept after their last write (0: for good).
int window_ttl(window w);
// The windows a row of this board goes into.
std::vector<window> windows_of(const board_def& b);

// One window's two sorted sets, verified rows and unverified ones listed
// apart, each with a hash player -> member beside it (key + ":who"). Every
// key carries the board's hash tag {b:NAME}.
std::string rows_key(const board_def& b, bool verified, const std::string& tag);

// A row's member is "<tie>:<player>", where <tie> is 13 digits that order
// rows of equal value by the time they were made, earlier first, in the
// direction the board reads (higher-first boards read their set from the top).
std::string row_member(const board_def& b, std::int64_t at_ms, const std::string& player);
struct row_member_parts {
  std::int64_t at_ms = 0;
  std::string player;
};
std::optional<row_member_parts> parse_row_member(const board_def& b, const std::string& member);

// A claimed value, checked for its board's kind: an integer, or seconds
// (kept to 3 decimals). `text` is the value as rankd hands it on.
struct claimed_value {
  std::string text;
  double number = 0;
};
std::optional<claimed_value> parse_value(const board_def& b, const nlohmann::json& v);
// The value of a row as the wire shows it.
nlohmann::json value_json(const board_def& b, const std::string& score);

// Empty when a run of `game_seconds` can reach `value` on this board;
// otherwise why not (docs/ranking.md derives each bound from the game's rules).
std::string implausible(const board_def& b, double value, double game_seconds);

}  // namespace rankd
