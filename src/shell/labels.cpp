#include "shell/labels.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

std::string label_text(std::string_view prefix, double value, std::string_view suffix) {
  std::string out(prefix);
  // Floor toward minus infinity; values beyond 64 bits (or not numbers) are
  // clamped so the label never shows garbage.
  double whole = std::floor(value);
  std::int64_t n = 0;
  if (std::isnan(whole)) {
    n = 0;
  } else if (whole >= 9.2e18) {
    n = std::numeric_limits<std::int64_t>::max();
  } else if (whole <= -9.2e18) {
    n = std::numeric_limits<std::int64_t>::min();
  } else {
    n = static_cast<std::int64_t>(whole);
  }
  out += std::to_string(n);
  out += suffix;
  return out;
}

}  // namespace game
