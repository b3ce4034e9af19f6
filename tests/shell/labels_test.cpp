/*
 * Runs label_text over a table of prefix, value and suffix and compares the joined text, down to a
 * negative fraction, NaN and a huge number.
 */
#include "shell/labels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

TEST(label_text, whole_numbers_floored_without_spaces) {
  struct row {
    const char* prefix;
    double value;
    const char* suffix;
    const char* expected;
  };
  // 1e30 does not fit a 64-bit integer, so its row expects the largest one.
  const row rows[] = {
      {"Token:", 10, "", "Token:10"},
      {"Growth:", 57, "/100", "Growth:57/100"},
      {"Earnings:", 1499.99, "yen", "Earnings:1499yen"},
      {"Earnings:", -0.5, "yen", "Earnings:-1yen"},  // floored, not truncated
      {"This time:", -99580, "yen", "This time:-99580yen"},
      {"Time:", std::nan(""), "", "Time:0"},
      {"Best:", 1e30, "", "Best:9223372036854775807"},
  };
  for (const row& r : rows)
    EXPECT_EQ(label_text(r.prefix, r.value, r.suffix), r.expected) << r.expected;
}

}  // namespace
}  // namespace game
