// The build-independent draws give exactly what this (the desktop's)
// standard library gives, so recordings made before them replay unchanged:
// integer draws over small, odd, huge and negative ranges, the unit draw,
// and shuffles of even and odd lengths.
#include "platform/base/uniform_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace engine {
namespace {

TEST(uniform_draw, draws_as_the_desktop_standard_library_does) {
  std::mt19937_64 ours(7), theirs(7);
  const std::vector<std::pair<std::int32_t, std::int32_t>> ranges = {
      {0, 0},           {0, 1}, {0, 6}, {-3, 3}, {1, 28}, {0, 1 << 30}, {INT32_MIN, INT32_MAX},
      {-100000, -99999}};
  for (int round = 0; round < 2000; ++round)
    for (const auto& [a, b] : ranges) {
      std::uniform_int_distribution<std::int32_t> d(a, b);
      ASSERT_EQ(uniform_between(ours, a, b), d(theirs)) << a << ".." << b;
    }
  for (int round = 0; round < 2000; ++round) {
    std::uniform_real_distribution<double> d(0.0, 1.0);
    ASSERT_EQ(uniform_unit(ours), d(theirs));
  }
  for (std::size_t n : {0u, 1u, 2u, 3u, 28u, 29u, 500u}) {
    std::vector<int> a(n), b(n);
    std::iota(a.begin(), a.end(), 0);
    b = a;
    shuffle_list(a, ours);
    std::shuffle(b.begin(), b.end(), theirs);
    ASSERT_EQ(a, b) << n;
  }
  EXPECT_EQ(ours(), theirs());  // the same number of draws taken
}

TEST(uniform_draw, the_wide_product_is_exact) {
  const std::uint64_t m = ~0ull;
  const wide_product p = multiply_wide(m, m);  // (2^64 - 1)^2 = 2^128 - 2^65 + 1
  EXPECT_EQ(p.high, m - 1);
  EXPECT_EQ(p.low, 1u);
  const wide_product q = multiply_wide(0x123456789abcdefull, 0x1000ull);
  EXPECT_EQ(q.high, 0x12ull);
  EXPECT_EQ(q.low, 0x3456789abcdef000ull);
}

}  // namespace
}  // namespace engine
