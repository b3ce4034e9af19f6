// The console's text rules: splitting a line into words (double quotes with
// \" and \\ inside), glob matching of names, and the written form of values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Longest console line accepted; longer ones are refused whole.
constexpr std::size_t max_line_length = 64 * 1024;

// Splits a line into words. False with `error` set when the quoting is
// malformed (an unclosed quote, a stray quote, an unknown escape).
bool split_words(std::string_view line, std::vector<std::string>& words, std::string& error);

// Writes a word so that split_words reads it back (quoted when it must be).
std::string quote_word(std::string_view word);

// `*` matches any run of characters, `?` one character (a whole UTF-8 sequence).
bool glob_match(std::string_view pattern, std::string_view text);

// Whether the bytes are well-formed UTF-8 without control characters other than tab.
bool is_clean_text(std::string_view text);

// Shortest decimal form that reads back to the same float: 0.3, 12340, -99580.
std::string format_float(float f);
// A text as the console writes it: newline as \n.
std::string format_text(std::string_view text);
// A JSON string literal (UTF-8 kept, control characters escaped).
std::string json_string(std::string_view text);
// A compact JSON array of strings.
std::string json_strings(const std::vector<std::string>& items);

// Whole-word number parsing; nothing else in the word is allowed.
std::optional<std::int32_t> parse_int(std::string_view word);
std::optional<std::uint64_t> parse_uint64(std::string_view word);
std::optional<float> parse_float(std::string_view word);    // finite only
std::optional<double> parse_double(std::string_view word);  // finite only
std::optional<bool> parse_bool(std::string_view word);      // "true" / "false"

}  // namespace engine
