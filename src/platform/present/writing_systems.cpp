/*
 * Decodes UTF-8 and sorts characters into scripts by code point ranges. split_runs() cuts a label
 * into runs that each suit one font, and run_scale() then looks at all those runs to size an
 * Arabic one.
 */
#include "platform/present/writing_systems.h"

#include <cctype>

namespace engine {

// `at` must be inside the string. A bad or cut-off sequence moves it by one byte only, so decoding
// picks up again at the next valid start.
char32_t decode_utf8(const std::string& s, std::size_t& at) {
  const auto b = static_cast<unsigned char>(s[at]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  if (extra < 0 || at + extra >= s.size()) {
    ++at;
    return 0xFFFD;
  }
  // Keeps the lead byte's payload bits. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives
  // 0xE9, é.
  char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(s[at + i]);
    if ((c & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  at += extra + 1;
  return cp;
}

namespace {

bool arabic(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool japanese(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

bool joiner(char32_t c) { return c == 0x200C || c == 0x200D; }

}  // namespace

script names_script(char32_t c, bool& covered) {
  covered = true;
  if (arabic(c)) return script::arabic;
  if (japanese(c)) return script::japanese;
  covered = (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x17F);
  return script::latin;
}

std::vector<text_run> split_runs(const std::string& utf8) {
  struct piece {
    char32_t cp;
    std::string bytes;
  };
  std::vector<piece> pieces;
  bool any_japanese = false;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t from = at;
    char32_t cp = decode_utf8(utf8, at);
    any_japanese = any_japanese || japanese(cp);
    pieces.push_back({cp, utf8.substr(from, at - from)});
  }
  // One choice for the whole string, so kana at the end also changes the Latin words before it.
  const script other = any_japanese ? script::japanese : script::latin;
  std::vector<text_run> runs;
  // Spaces between two scripts never sit at the edge of an Arabic run, where
  // right-to-left drawing would move them to the wrong side.
  std::string spaces;
  for (const piece& p : pieces) {
    if (p.cp == U' ') {
      spaces += p.bytes;
      continue;
    }
    // Pending spaces end the Arabic context, so a joiner after a space goes to the other script.
    const bool in_arabic = !runs.empty() && runs.back().kind == script::arabic && spaces.empty();
    const script kind = arabic(p.cp) || (joiner(p.cp) && in_arabic) ? script::arabic : other;
    // Spaces are held back until the next character shows which run they belong to; between two
    // Arabic words they stay inside the run.
    if (!runs.empty() && runs.back().kind == kind) {
      runs.back().text += spaces;
    } else if (!runs.empty() && runs.back().kind != script::arabic) {
      runs.back().text += spaces;
      runs.push_back({kind, ""});
    } else if (kind == script::arabic && !spaces.empty()) {
      // Reached only for spaces that lead the label before Arabic; they get a run of their own.
      runs.push_back({other, spaces});
      runs.push_back({kind, ""});
    } else {
      // After an Arabic run, the spaces open the new run instead.
      runs.push_back({kind, spaces});
    }
    spaces.clear();
    runs.back().text += p.bytes;
  }
  if (!spaces.empty()) {
    if (runs.empty() || runs.back().kind == script::arabic)
      runs.push_back({other, spaces});
    else
      runs.back().text += spaces;
  }
  return runs;
}

// A 30 px label sets Arabic at 40 px beside Latin words, but at 30 px when only digits or ASCII
// punctuation accompany it.
float run_scale(const std::vector<text_run>& runs, const text_run& run) {
  if (run.kind != script::arabic) return 1.0f;
  for (const text_run& other : runs)
    if (other.kind != script::arabic)
      for (unsigned char c : other.text)
        if (std::isalpha(c) || c >= 0x80) return 4.0f / 3.0f;  // words, not just spaces and stops
  return 1.0f;
}

}  // namespace engine
