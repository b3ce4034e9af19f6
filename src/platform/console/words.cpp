/*
 * Reads and writes the console's text. split_words and quote_word are a pair: what one quotes, the
 * other must split back to the same word. The number parsers share parse_whole and answer an empty
 * optional for a word they refuse, while split_words gives a message with a column. No function
 * keeps state between calls.
 */
#include "platform/console/words.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/base/json_quote.h"
#include "platform/base/std_compat.h"

namespace engine {

// On failure `words` still holds the words read before the fault, and on success `error` is left
// as it was. A pair of quotes with nothing inside gives an empty word. Columns count bytes from 1.
bool split_words(std::string_view line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      const std::size_t open = i++;
      bool closed = false;
      while (i < n) {
        const char c = line[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c == '\\') {
          // The length test comes first, so a backslash ending the line is refused without reading
          // past it.
          if (i + 1 >= n || (line[i + 1] != '"' && line[i + 1] != '\\')) {
            error = "bad escape in quoted word at column " + std::to_string(i + 1) +
                    " (only \\\" and \\\\)";
            return false;
          }
          word += line[i + 1];
          i += 2;
          continue;
        }
        word += c;
        ++i;
      }
      if (!closed) {
        error = "unclosed quote at column " + std::to_string(open + 1);
        return false;
      }
      // Refuses "a"b, which could otherwise pass as two words with no space between.
      if (i < n && line[i] != ' ' && line[i] != '\t') {
        error = "a quoted word must end at a space, column " + std::to_string(i + 1);
        return false;
      }
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t') {
        if (line[i] == '"') {
          error = "stray quote at column " + std::to_string(i + 1);
          return false;
        }
        word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return true;
}

// An empty word needs its quotes, or split_words would see nothing there. A word such as a"b
// becomes "a\"b".
std::string quote_word(std::string_view word) {
  bool plain = !word.empty();
  for (char c : word)
    if (c == ' ' || c == '\t' || c == '"' || c == '\\') plain = false;
  if (plain) return std::string(word);
  std::string out = "\"";
  for (char c : word) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

namespace {

// Length of the UTF-8 sequence starting with byte `c` (1 for anything odd).
std::size_t sequence_length(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative matching with one backtrack point: linear in practice and
  // never recursive, so a hostile pattern cannot exhaust the stack.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_t = t;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      // A sequence cut short at the end of the text is clamped, so t never passes text.size().
      t += std::min(sequence_length(static_cast<unsigned char>(text[t])), text.size() - t);
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // The last star takes in one more character and matching resumes after it. With a*c on abcc,
      // the star grows from nothing to b, then to bc, and the final c matches.
      p = star + 1;
      star_t +=
          std::min(sequence_length(static_cast<unsigned char>(text[star_t])), text.size() - star_t);
      t = star_t;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so any pattern left after the trailing stars means no match.
  return p == pattern.size();
}

bool is_clean_text(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // C0 and C1 could only begin overlong forms, and bytes above F4 only code points past the
    // limit; a continuation byte cannot lead.
    if (c >= 0xC2 && c <= 0xDF)
      len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
      len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
      len = 4, cp = c & 0x07;
    else
      return false;
    if (i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string format_float(float f) {
  char buf[64];
  auto [end, ec] = compat::to_chars(buf, buf + sizeof buf, f);
  if (ec != std::errc()) return "nan";
  return std::string(buf, end);
}

std::string format_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string json_string(std::string_view text) { return json_quoted(text); }

std::string json_strings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += json_string(items[i]);
  }
  return out + ']';
}

namespace {

template <class T>
std::optional<T> parse_whole(std::string_view w) {
  // from_chars takes no leading plus, so one is dropped here; the check for a minus keeps +-5 from
  // being read as -5.
  if (!w.empty() && w[0] == '+') {
    w.remove_prefix(1);
    if (!w.empty() && w[0] == '-') return std::nullopt;
  }
  if (w.empty()) return std::nullopt;
  T v{};
  auto [end, ec] = compat::from_chars(w.data(), w.data() + w.size(), v);
  // Both tests are needed: 2147483648 overflows an int32 and sets ec, while 12x converts but stops
  // before the end.
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<std::int32_t> parse_int(std::string_view w) { return parse_whole<std::int32_t>(w); }

std::optional<std::uint64_t> parse_uint64(std::string_view w) {
  return parse_whole<std::uint64_t>(w);
}

std::optional<float> parse_float(std::string_view w) {
  auto v = parse_whole<float>(w);
  // from_chars accepts words such as inf and nan, so they are turned away here.
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<double> parse_double(std::string_view w) {
  auto v = parse_whole<double>(w);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<bool> parse_bool(std::string_view w) {
  if (w == "true") return true;
  if (w == "false") return false;
  return std::nullopt;
}

}  // namespace engine
