// The browser build writes and reads floats through the fallbacks of
// platform/base/std_compat.h; here they must answer exactly as the desktop's
// standard library does, so saves and console words mean the same in both
// (the console's own float words: tests/console/words_test.cpp).
#include "platform/base/std_compat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::compat::bit_cast;

// With no format given, std::to_chars writes the shortest text that reads back to the same float.
// It adds no terminator, so the string is cut at r.ptr.
std::string std_text(float f) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

std::string fallback_text(float f) {
  char buf[64];
  auto r = engine::compat::fallback::to_chars(buf, buf + sizeof buf, f);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// The exponent loop stops at 254 because an exponent field of 255 means infinity or NaN; field 0
// gives zero and the subnormals.
std::vector<float> awkward_floats() {
  std::vector<float> out = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0.1f,
                            0.2f,
                            0.3f,
                            1.5f,
                            100.0f,
                            1e7f,
                            1.2345678e7f,
                            16777216.0f,
                            1e10f,
                            123456789.0f,
                            0.001f,
                            1e-5f,
                            3.4028235e38f,
                            1.17549435e-38f,
                            1e-45f,
                            1.4e-45f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
  // Powers of two (the uneven gaps either side) and their neighbours, at every exponent.
  for (std::uint32_t e = 0; e < 255; ++e)
    for (std::uint32_t m : {0u, 1u, 2u, 0x7FFFFEu, 0x7FFFFFu, 0x400000u})
      out.push_back(bit_cast<float>((e << 23) | m));
  // The fixed seed brings the same values on each run, so a mismatch can be reproduced. The upper
  // bound is the bit pattern of the largest finite float, so the draws are never negative,
  // infinite or NaN.
  std::mt19937 rng(14);
  std::uniform_int_distribution<std::uint32_t> bits(0, 0x7F7FFFFFu);
  for (int i = 0; i < 200000; ++i) out.push_back(bit_cast<float>(bits(rng)));
  return out;
}

TEST(std_compat, float_text_is_the_standard_shortest_and_reads_back_bit_exact) {
  int mismatches = 0;
  for (float f : awkward_floats()) {
    const std::string want = std_text(f);
    const std::string got = fallback_text(f);
    // Only the first nine mismatches are printed, so a broken writer does not flood the log; the
    // rest are still counted for the check after the loop.
    if (got != want && ++mismatches < 10)
      ADD_FAILURE() << "written " << got << ", std writes " << want;
    float back = 0;
    auto r = engine::compat::fallback::from_chars(got.data(), got.data() + got.size(), back);
    EXPECT_EQ(r.ec, std::errc()) << got;
    // Compares bits, not values, because -0.0f == 0.0f would hide a lost sign.
    EXPECT_EQ(bit_cast<std::uint32_t>(back), bit_cast<std::uint32_t>(f)) << got;
  }
  EXPECT_EQ(mismatches, 0);
  // NaN has no digits to compare; its text still says what it is.
  EXPECT_EQ(fallback_text(std::numeric_limits<float>::quiet_NaN()), "nan");
  // "0.125" needs five characters and the buffer has three, so the writer must report the lack of
  // room.
  char tiny[3];
  EXPECT_EQ(engine::compat::fallback::to_chars(tiny, tiny + 3, 0.125f).ec,
            std::errc::value_too_large);
}

TEST(std_compat, float_reading_stops_and_fails_where_the_standard_does) {
  const char* words[] = {"1",
                         "-2.5",
                         "+1",
                         " 1",
                         "1e",
                         "1e+",
                         "1e5x",
                         ".5",
                         "5.",
                         ".",
                         "-",
                         "",
                         "e5",
                         "0x10",
                         "1e39",
                         "-1e39",
                         "1e-50",
                         "1e-40",
                         "inf",
                         "-Inf",
                         "infinity",
                         "infin",
                         "nan",
                         "NaN(12)",
                         "nan(",
                         "1,5",
                         "00012",
                         "1E-3",
                         "3.4028236e38",
                         "123456789012345678901234567890",
                         "0.000000000000000000001"};
  // Reads one text with both readers and compares where they stopped, the error and the value. The
  // sample argument only picks the type, float or double.
  auto same_as_std = [](const std::string& s, auto sample) {
    using F = decltype(sample);
    // Both start at 7, a value no word here spells, so a reader that writes its target on failure
    // is caught below.
    F want = 7, got = 7;
    const auto a = std::from_chars(s.data(), s.data() + s.size(), want);
    const auto b = engine::compat::fallback::from_chars(s.data(), s.data() + s.size(), got);
    EXPECT_EQ(b.ptr - s.data(), a.ptr - s.data()) << "\"" << s << "\"";
    EXPECT_EQ(b.ec, a.ec) << "\"" << s << "\"";
    // NaN is left out of the bit comparison, since its payload may differ between readers; its end
    // position and error are still compared.
    if (a.ec == std::errc() && !std::isnan(want)) {
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "\"" << s << "\"";
    }
    if (a.ec != std::errc()) {
      EXPECT_EQ(got, F(7)) << "\"" << s << "\" changed the value on failure";
    }
  };
  for (const char* w : words) {
    // The same word can fail for one type and pass for the other: 1e39 is too large for a float
    // but an ordinary double.
    same_as_std(w, 0.0f);
    same_as_std(w, 0.0);
  }
  // These sit at the limits of double: above the largest, below the smallest subnormal, the
  // smallest normal and the smallest subnormal.
  for (const char* w : {"1e309", "1e-330", "2.2250738585072014e-308", "4.9e-324"})
    same_as_std(w, 0.0);
}

}  // namespace
