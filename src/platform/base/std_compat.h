// The few C++20 library pieces the engine uses that the browser build's
// standard library (libc++ 13) lacks: std::bit_cast, std::to_chars for
// float and std::from_chars for float and double. Where the standard library has them, these are
// the standard ones; the fallbacks are compiled everywhere so that the
// desktop tests hold them to the standard library's answers.
#pragma once

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>
#if __has_include(<bit>)
#include <bit>
#endif

namespace engine::compat {

template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

namespace fallback {

// The shortest text that reads back as `value`, in fixed or scientific form,
// whichever is shorter (fixed on a tie), as std::to_chars(first, last, value).
inline std::to_chars_result to_chars(char* first, char* last, float value) {
  char out[64];
  std::size_t n = 0;
  if (std::signbit(value)) out[n++] = '-';
  if (std::isnan(value) || std::isinf(value)) {
    std::memcpy(out + n, std::isnan(value) ? "nan" : "inf", 3);
    n += 3;
  } else if (value == 0) {
    out[n++] = '0';
  } else {
    // The fewest significant digits that read back as the same float; of
    // those, the nearest to it (an exact tie goes to the even digit). The
    // float's exact decimal expansion decides which is nearer.
    const float a = std::fabs(value);
    char exact[160];
    std::snprintf(exact, sizeof exact, "%.120e", static_cast<double>(a));
    const char* e_at = std::strchr(exact, 'e');
    const int exp_exact = std::atoi(e_at + 1);
    std::string all;  // every significant digit of the exact value
    for (const char* c = exact; c < e_at; ++c)
      if (*c != '.') all += *c;
    char digits[16] = {};
    int ndigits = 0, exp10 = 0;
    for (int p = 1; p <= 9 && ndigits == 0; ++p) {
      long long down = 0, limit = 1;
      for (int i = 0; i < p; ++i)
        down = down * 10 + (all[static_cast<std::size_t>(i)] - '0'), limit *= 10;
      const std::string rest = all.substr(static_cast<std::size_t>(p));
      const std::size_t past = rest.find_first_not_of('0', 1);
      const int side = rest[0] > '5' || (rest[0] == '5' && past != std::string::npos) ? 1
                       : rest[0] == '5'                                               ? 0
                                                                                      : -1;
      const bool up_first = side > 0 || (side == 0 && down % 2 == 1);
      for (long long m : {up_first ? down + 1 : down, up_first ? down : down + 1}) {
        // Rounding up to 10^p is the one digit 1 at the next power of ten.
        const bool carry = m >= limit;
        char text[40];
        std::snprintf(text, sizeof text, "%llde%d", carry ? 1 : m,
                      carry ? exp_exact + 1 : exp_exact - (p - 1));
        if (std::strtof(text, nullptr) != a) continue;
        ndigits = std::snprintf(digits, sizeof digits, "%lld", carry ? 1 : m);
        exp10 = carry ? exp_exact + 1 : exp_exact;
        break;
      }
    }
    // Scientific: d[.ddd]e±XX.
    char sci[32];
    std::size_t ns = 0;
    sci[ns++] = digits[0];
    if (ndigits > 1) {
      sci[ns++] = '.';
      for (int i = 1; i < ndigits; ++i) sci[ns++] = digits[i];
    }
    ns += static_cast<std::size_t>(std::snprintf(sci + ns, sizeof sci - ns, "e%c%02d",
                                                 exp10 < 0 ? '-' : '+', std::abs(exp10)));
    // Fixed: the shortest digits with the point among them or zeros before them.
    char fix[64];
    std::size_t nf = 0;
    if (exp10 >= ndigits - 1) {
      // A whole number: every digit of its exact value, as printf's %.0f.
      nf = static_cast<std::size_t>(std::snprintf(fix, sizeof fix, "%.0f", static_cast<double>(a)));
    } else if (exp10 >= 0) {
      for (int i = 0; i < ndigits; ++i) {
        if (i == exp10 + 1) fix[nf++] = '.';
        fix[nf++] = digits[i];
      }
    } else {
      fix[nf++] = '0';
      fix[nf++] = '.';
      for (int i = 0; i < -exp10 - 1; ++i) fix[nf++] = '0';
      for (int i = 0; i < ndigits; ++i) fix[nf++] = digits[i];
    }
    const bool fixed = nf <= ns;
    std::memcpy(out + n, fixed ? fix : sci, fixed ? nf : ns);
    n += fixed ? nf : ns;
  }
  if (static_cast<std::size_t>(last - first) < n) return {last, std::errc::value_too_large};
  std::memcpy(first, out, n);
  return {first + n, std::errc()};
}

// std::from_chars(first, last, value) for float and double in its general
// form: an optional minus, digits with an optional point, an optional
// exponent; or inf, infinity, nan, nan(chars), in any case. No space, plus or
// hex prefix.
template <class F>
std::from_chars_result read_floating(const char* first, const char* last, F& value) {
  auto at = [&](const char* p) { return p < last ? *p : '\0'; };
  auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
  auto word = [&](const char* p, const char* w) {
    for (; *w; ++w, ++p)
      if (lower(at(p)) != *w) return false;
    return true;
  };
  const char* p = first;
  const bool minus = at(p) == '-';
  if (minus) ++p;
  if (word(p, "inf") || word(p, "nan")) {
    const bool nan = word(p, "nan");
    p += 3;
    if (nan && at(p) == '(') {
      const char* q = p + 1;
      while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (at(q) == ')') p = q + 1;
    } else if (!nan && word(p, "inity")) {
      p += 5;
    }
    value = nan ? std::numeric_limits<F>::quiet_NaN() : std::numeric_limits<F>::infinity();
    if (minus) value = -value;
    return {p, std::errc()};
  }
  std::size_t count = 0;
  while (at(p) >= '0' && at(p) <= '9') ++p, ++count;
  if (at(p) == '.') {
    ++p;
    while (at(p) >= '0' && at(p) <= '9') ++p, ++count;
  }
  if (count == 0) return {first, std::errc::invalid_argument};
  if (lower(at(p)) == 'e') {
    const char* q = p + 1;
    if (at(q) == '+' || at(q) == '-') ++q;
    if (at(q) >= '0' && at(q) <= '9') {
      while (at(q) >= '0' && at(q) <= '9') ++q;
      p = q;
    }
  }
  // strtof on a copy of exactly the matched text, in the "C" locale's form.
  std::string text(first, p);
  errno = 0;
  F v;
  if constexpr (std::is_same_v<F, float>)
    v = std::strtof(text.c_str(), nullptr);
  else
    v = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return {p, std::errc::result_out_of_range};
  value = v;
  return {p, std::errc()};
}

inline std::from_chars_result from_chars(const char* first, const char* last, float& value) {
  return read_floating(first, last, value);
}
inline std::from_chars_result from_chars(const char* first, const char* last, double& value) {
  return read_floating(first, last, value);
}

}  // namespace fallback

// compat::to_chars and compat::from_chars: the standard ones for every type
// the standard library has, the fallbacks for float where it has none.
using std::from_chars;
using std::to_chars;
#if !defined(__cpp_lib_to_chars) && !(defined(__GLIBCXX__) && __GNUC__ >= 11)
using fallback::from_chars;
using fallback::to_chars;
#endif

}  // namespace engine::compat
