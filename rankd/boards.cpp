#include "boards.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/base/boards.h"

namespace rankd {

namespace {

// Which bound a board's values keep (see implausible()).
std::string bound_of(std::string_view name) {
  if (name == "0") return "time";
  if (name == "shooter" || name == "practice" || name == "twael") return std::string(name);
  return "fare";  // the districts
}

}  // namespace

const std::vector<board_def>& all_boards() {
  static const std::vector<board_def> boards = [] {
    std::vector<board_def> out;
    for (const engine::board_info& b : engine::boards) {
      out.push_back({std::string(b.name), !b.lower_first, b.windows,
                     b.seconds ? value_kind::seconds : value_kind::integer, bound_of(b.name)});
    }
    return out;
  }();
  return boards;
}

const board_def* find_board(const std::string& name) {
  for (const auto& b : all_boards()) {
    if (name == b.name) return &b;
  }
  return nullptr;
}

std::optional<window> parse_window(const std::string& text) {
  if (text == "all") return window::all;
  if (text == "week") return window::week;
  if (text == "day") return window::day;
  return std::nullopt;
}

std::string window_tag(window w, std::int64_t at_ms) {
  if (w == window::all) return "all";
  std::time_t t = static_cast<std::time_t>(at_ms / 1000);
  std::tm day{};
  gmtime_r(&t, &day);
  if (w == window::week) {
    int back = (day.tm_wday + 6) % 7;  // days since Monday
    t -= back * 86400;
    gmtime_r(&t, &day);
  }
  char out[48];
  std::snprintf(out, sizeof out, "%c%04d%02d%02d", w == window::week ? 'w' : 'd',
                day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  return out;
}

int window_ttl(window w) {
  switch (w) {
    case window::all:
      return 0;
    case window::week:
      return 15 * 86400;
    case window::day:
      return 3 * 86400;
  }
  return 0;
}

std::vector<window> windows_of(const board_def& b) {
  if (!b.windows) return {window::all};
  return {window::all, window::week, window::day};
}

std::string rows_key(const board_def& b, bool verified, const std::string& tag) {
  return "{b:" + b.name + "}:" + (verified ? "v:" : "u:") + tag;
}

namespace {
constexpr std::int64_t tie_span = 9999999999999;  // 13 digits of milliseconds: until the year 2286
}

std::string row_member(const board_def& b, std::int64_t at_ms, const std::string& player) {
  // A higher-first set is read from its top, where equal scores come in
  // descending member order: there an earlier row must have the larger tie.
  std::int64_t tie = b.higher_first ? tie_span - at_ms : at_ms;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%013lld", static_cast<long long>(tie));
  return std::string(digits) + ":" + player;
}

std::optional<row_member_parts> parse_row_member(const board_def& b, const std::string& member) {
  if (member.size() < 15 || member[13] != ':') return std::nullopt;
  std::int64_t tie = 0;
  for (int i = 0; i < 13; ++i) {
    if (member[i] < '0' || member[i] > '9') return std::nullopt;
    tie = tie * 10 + (member[i] - '0');
  }
  return row_member_parts{b.higher_first ? tie_span - tie : tie, member.substr(14)};
}

std::optional<claimed_value> parse_value(const board_def& b, const nlohmann::json& v) {
  if (!v.is_number()) return std::nullopt;
  double x = v.get<double>();
  if (!std::isfinite(x)) return std::nullopt;
  claimed_value out;
  if (b.kind == value_kind::integer) {
    if (v.is_number_float()) {
      if (x != std::floor(x)) return std::nullopt;
    }
    if (std::fabs(x) > 9.0e15) return std::nullopt;  // beyond a double's exact integers
    out.number = x;
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", x);
    out.text = text;
    return out;
  }
  // Seconds keep 3 decimals: the game prints them so, and equal times tie.
  double ms = std::round(x * 1000.0);
  if (std::fabs(ms) > 9.0e15) return std::nullopt;
  out.number = ms / 1000.0;
  char text[40];
  std::snprintf(text, sizeof text, "%.3f", out.number);
  out.text = text;
  return out;
}

nlohmann::json value_json(const board_def& b, const std::string& score) {
  double x = std::strtod(score.c_str(), nullptr);
  if (b.kind == value_kind::integer) return static_cast<long long>(std::llround(x));
  return std::round(x * 1000.0) / 1000.0;
}

namespace {

// Shots leave the craft every 0.3 s, the first at the start.
double shots_in(double game_seconds) { return std::floor(game_seconds / 0.3) + 1.0; }

// A shot hits at most one letter (1 point); that letter drops at most one
// item, so at most one bomb; a bomb takes at most a board's 28 letters and
// finishes its wave (46). So a shot is worth at most 1 + 28 + 46 = 75.
double shooter_bound(double game_seconds) { return 75.0 * shots_in(game_seconds); }

// Physics steps are 0.02 s apart and a passenger boards on a contact, so at
// most one boarding a step (the first at the start).
double boardings_in(double game_seconds) { return std::floor(game_seconds / 0.02) + 1.0; }

}  // namespace

std::string implausible(const board_def& b, double value, double g) {
  const std::string& bound = b.bound;
  char why[160];
  if (bound == "shooter" || bound == "time") {
    // Board 0 holds either a shooter score or a practice time's whole part;
    // the score's bound is the larger of the two.
    if (value < 0) return "a score is never below 0";
    if (value > shooter_bound(g)) {
      std::snprintf(why, sizeof why, "%.0f is more than a run of %.3f s can score (at most %.0f)",
                    value, g, shooter_bound(g));
      return why;
    }
    return "";
  }
  if (bound == "practice") {
    // The fifteenth letter hit ends the practice: 15 shots, 14 gaps of 0.3 s.
    // The time shown is the run's own game time.
    if (value < 14 * 0.3) return "no practice is cleared in less than 4.2 s";
    if (value > g + 0.5) {
      std::snprintf(why, sizeof why, "a time of %.3f s is longer than the run's %.3f s", value, g);
      return why;
    }
    return "";
  }
  // Taxi stages: a fare is at most 25,260 yen (a rich passenger by night), a
  // penalty at most 200,000 (a robber); the final stage pays 1 yen a boarding.
  double top = bound == "twael" ? 1.0 : 25260.0;
  double bottom = bound == "twael" ? 0.0 : -200000.0;
  double n = boardings_in(g);
  if (value > top * n || value < bottom * n) {
    std::snprintf(why, sizeof why, "%.0f yen is beyond what %.0f boardings in %.3f s can earn",
                  value, n, g);
    return why;
  }
  return "";
}

}  // namespace rankd
