// The console's text rules: quoting, globs, UTF-8 checks and value forms.
#include "platform/console/words.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/base/std_compat.h"

namespace engine {
namespace {

// Checks the console's text helpers against tables of inputs and expected results. Splitting and
// quoting are tested as a pair, and so are writing and reading floats, because what one writes the
// other must read back unchanged. A malformed line makes split_words return false and leaves the
// reason in its error text, while the number parsers answer bad input with an empty result.
TEST(split_words, quoting_rules) {
  struct row {
    const char* line;
    std::vector<std::string> words;
  };
  // A blank line succeeds with no words, while a quoted empty pair gives one empty word. The two
  // must stay distinct, or an empty argument could not be passed.
  const row rows[] = {
      {"", {}},
      {"   ", {}},
      {"get a.b", {"get", "a.b"}},
      {"  many\t spaces  ", {"many", "spaces"}},
      {R"x(contact "t (3)(Clone)" shot)x", {"contact", "t (3)(Clone)", "shot"}},
      {R"("a \"quoted\" word")", {"a \"quoted\" word"}},
      {R"("back\\slash")", {"back\\slash"}},
      {R"("")", {""}},
      {R"(x "" y)", {"x", "", "y"}},
      {"plain\\word", {"plain\\word"}},  // escapes only mean something inside quotes
      {"\xD8\xA7 \xE3\x83\xA1", {"\xD8\xA7", "\xE3\x83\xA1"}},
  };
  for (const row& r : rows) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(split_words(r.line, words, error)) << r.line << ": " << error;
    EXPECT_EQ(words, r.words) << r.line;
  }
}

TEST(split_words, malformed_quoting_is_refused_with_its_column) {
  struct row {
    const char* line;
    const char* error_start;
  };
  // Columns count from 1 and point at the offending character: in the third row the closing quote
  // is column 4 and the c behind it column 5.
  const row rows[] = {
      {R"(get "open)", "unclosed quote at column 5"},
      {R"(a"b)", "stray quote at column 2"},
      {R"("ab"c)", "a quoted word must end at a space, column 5"},
      {R"("bad\n")", "bad escape"},
      {R"("ends\)", "bad escape"},
  };
  for (const row& r : rows) {
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(split_words(r.line, words, error)) << r.line;
    // Searching from position 0 makes this a prefix test, so the rest of the message may vary.
    EXPECT_EQ(error.rfind(r.error_start, 0), 0u) << r.line << " -> " << error;
  }
}

TEST(quote_word, reads_back_through_split) {
  // The empty text must come out quoted, or the split would find one word instead of two. The last
  // sample mixes quotes and a backslash, where a missed escape would end the word early.
  for (std::string w : {"plain", "two words", "q\"uote", "back\\slash", "", "\"\\\""}) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(split_words("x " + quote_word(w), words, error)) << w;
    ASSERT_EQ(words.size(), 2u) << w;
    EXPECT_EQ(words[1], w);
  }
}

TEST(glob_match, stars_and_question_marks) {
  struct row {
    const char* pattern;
    const char* text;
    bool match;
  };
  // A pattern has to cover the whole text, and round brackets are ordinary characters. That is why
  // "t (28)" does not match its "(Clone)" form.
  const row rows[] = {
      {"*", "", true},
      {"*", "anything", true},
      {"", "", true},
      {"", "a", false},
      {"t (28)", "t (28)", true},
      {"t (28)", "t (28)(Clone)", false},
      {"*(Clone)", "t (28)(Clone)", true},
      {"t (?)(Clone)", "t (3)(Clone)", true},
      {"t (?)(Clone)", "t (28)(Clone)", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"?", "\xD8\xA7", true},  // one Arabic letter is one character
      {"??", "\xD8\xA7", false},
      {"*a", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", false},
      {"Player", "player", false},
  };
  for (const row& r : rows)
    EXPECT_EQ(glob_match(r.pattern, r.text), r.match) << r.pattern << " vs " << r.text;
}

TEST(clean_text, refuses_control_bytes_and_broken_utf8) {
  // The tab is a control byte too, but it is accepted, as split_words treats it as a space.
  EXPECT_TRUE(is_clean_text("get a.b\t\xD8\xA7\xE3\x83\xA1\xF0\x9F\x9A\x95"));
  // The explicit length keeps the zero byte; without it the text would end at "a" and be clean.
  // The broken UTF-8 covers cut-off sequences, an overlong form, a surrogate and a byte that UTF-8
  // never uses.
  for (std::string bad : {std::string("a\0b", 3), std::string("bell\a"), std::string("\x1b[2J"),
                          std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
                          std::string("\xFF"), std::string("\xE3\x83")})
    EXPECT_FALSE(is_clean_text(bad)) << testing::PrintToString(bad);
}

TEST(format_values, shortest_floats_and_escaped_texts) {
  EXPECT_EQ(format_float(0.3f), "0.3");
  EXPECT_EQ(format_float(12340.0f), "12340");
  EXPECT_EQ(format_float(-99580.0f), "-99580");
  EXPECT_EQ(format_float(37.6f), "37.6");
  // Eight digits are needed here: 0.3333333 would read back as a neighbouring float.
  EXPECT_EQ(format_float(1.0f / 3.0f), "0.33333334");
  EXPECT_EQ(format_text("two\nlines"), "two\\nlines");
  // Letters outside ASCII stay as raw UTF-8; the quote, backslash and newline are escaped.
  EXPECT_EQ(json_strings({"a\"b", "c\\d", "e\nf", "\xD8\xA7"}), R"(["a\"b","c\\d","e\nf","ا"])");
  EXPECT_EQ(json_strings({}), "[]");
}

TEST(parse_numbers, whole_words_only) {
  EXPECT_EQ(parse_int("42"), 42);
  EXPECT_EQ(parse_int("-2147483648"), INT32_MIN);
  EXPECT_EQ(parse_int("+7"), 7);
  // One past the largest 32-bit value is refused rather than wrapped. The check is for an empty
  // result, so a parsed 0 would fail it too.
  for (const char* bad : {"", "2147483648", "1.5", "12abc", " 1", "+-1", "0x10"})
    EXPECT_FALSE(parse_int(bad)) << bad;
  EXPECT_EQ(parse_float("0.3"), 0.3f);
  EXPECT_EQ(parse_float("-1e3"), -1000.0f);
  // The words for not-a-number and infinity are refused, as is a value beyond a float's range, so
  // none of them can enter as a number.
  for (const char* bad : {"nan", "inf", "1e99", "1,5", "", "."})
    EXPECT_FALSE(parse_float(bad)) << bad;
  EXPECT_EQ(parse_uint64("18446744073709551615"), UINT64_MAX);
  // Some C parsers would turn this into the largest unsigned value.
  EXPECT_FALSE(parse_uint64("-1"));
  EXPECT_EQ(parse_bool("true"), true);
  EXPECT_FALSE(parse_bool("True"));
}

// Floats written as words read back bit-exact (the browser build writes them
// through platform/base/std_compat.h's fallbacks, tested in tests/base).
TEST(float_words, read_back_bit_exact) {
  // The edge cases are negative zero, the smallest float above zero and the largest finite one.
  for (float f : {0.1f, -0.0f, 1e-45f, 3.4028235e38f, 12.5f}) {
    const auto back = parse_float(format_float(f));
    ASSERT_TRUE(back.has_value()) << format_float(f);
    // Bits are compared because -0.0 equals 0.0, so a lost sign would go unnoticed.
    EXPECT_EQ(compat::bit_cast<std::uint32_t>(*back), compat::bit_cast<std::uint32_t>(f));
  }
}

}  // namespace
}  // namespace engine
