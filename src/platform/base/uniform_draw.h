// Random draws that come out the same in every build. The engine
// (std::mt19937_64) is fixed by the standard, but its distributions and
// std::shuffle are not: libc++ (the browser's) and libstdc++ (the desktop's)
// draw differently from the same engine, so a recording made in one build
// would play another game in the other. These follow libstdc++'s algorithms
// step for step, so the desktop's draws, and its recordings, stay as they were.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace engine {

// The 128-bit product of two 64-bit numbers, as its high and low halves.
struct wide_product {
  std::uint64_t high, low;
};
inline wide_product multiply_wide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xffffffffu)};
}

// Uniform in [0, n), n >= 1: Lemire's nearly divisionless method on one
// 64-bit draw, redrawn only in the rare biased case.
inline std::uint64_t uniform_below(std::mt19937_64& g, std::uint64_t n) {
  wide_product p = multiply_wide(g(), n);
  if (p.low < n) {
    const std::uint64_t threshold = (0 - n) % n;
    while (p.low < threshold) p = multiply_wide(g(), n);
  }
  return p.high;
}

// Uniform in [a, b] (a <= b).
inline std::int32_t uniform_between(std::mt19937_64& g, std::int32_t a, std::int32_t b) {
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a) + 1;
  return static_cast<std::int32_t>(a + static_cast<std::int64_t>(uniform_below(g, span)));
}

// Uniform in [0, 1): one draw over 2^64, as std::generate_canonical<double, 53>.
inline double uniform_unit(std::mt19937_64& g) {
  const double x = static_cast<double>(g()) / 18446744073709551616.0;
  return x >= 1.0 ? std::nextafter(1.0, 0.0) : x;
}

// A Fisher-Yates shuffle that takes two swap positions from each draw, as
// std::shuffle does for lists far shorter than the engine's range.
template <class T>
void shuffle_list(std::vector<T>& v, std::mt19937_64& g) {
  const std::uint64_t n = v.size();
  if (n < 2) return;
  std::uint64_t i = 1;
  if (n % 2 == 0) {
    std::swap(v[i], v[uniform_below(g, 2)]);
    ++i;
  }
  while (i != n) {
    const std::uint64_t range = i + 1;
    const std::uint64_t x = uniform_below(g, range * (range + 1));
    std::swap(v[i], v[x / (range + 1)]);
    ++i;
    std::swap(v[i], v[x % (range + 1)]);
    ++i;
  }
}

}  // namespace engine
