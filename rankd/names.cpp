/*
 * Normalises a player's name to NFC and then walks its code points, stopping at the first one that
 * is not allowed. The length and the space-only test are judged after the walk, and the caller
 * gets either the normalised name or the reason it was refused.
 */
#include "names.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace rankd {

namespace {

constexpr int max_characters = 16;

bool bidi_control(utf8proc_int32_t c) {
  // Embeddings and overrides (LRE RLE PDF LRO RLO) and isolates (LRI RLI FSI PDI):
  // they can turn the rows around them backwards.
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

name_check check_name(const std::string& utf8) {
  name_check out;
  if (utf8.empty()) {
    out.why = "the name is empty";
    return out;
  }
  utf8proc_uint8_t* nfc = nullptr;
  utf8proc_ssize_t len =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                   static_cast<utf8proc_ssize_t>(utf8.size()), &nfc,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (len < 0) {
    out.why = "the name is not UTF-8";
    return out;
  }
  // utf8proc_map allocates the result with malloc, so it is released with free on every return
  // below.
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> hold(nfc, &std::free);
  int count = 0;
  bool only_spaces = true;
  for (utf8proc_ssize_t i = 0; i < len;) {
    utf8proc_int32_t c = 0;
    utf8proc_ssize_t n = utf8proc_iterate(nfc + i, len - i, &c);
    if (n <= 0) {
      out.why = "the name is not UTF-8";
      return out;
    }
    i += n;
    // Counts code points after composition: "e" followed by U+0301 is one character, but a mark
    // with no composed form counts by itself.
    ++count;
    utf8proc_category_t cat = utf8proc_category(c);
    // The line and paragraph separators U+2028 and U+2029 are not in the control category, so they
    // are named here too.
    if (cat == UTF8PROC_CATEGORY_CC || cat == UTF8PROC_CATEGORY_ZL || cat == UTF8PROC_CATEGORY_ZP) {
      out.why = "the name holds a control character";
      return out;
    }
    if (bidi_control(c)) {
      out.why = "the name holds a bidi-override character";
      return out;
    }
    if (cat != UTF8PROC_CATEGORY_ZS) only_spaces = false;
  }
  // Tested before the length, so twenty spaces are reported as empty, not as too long.
  if (only_spaces) {
    out.why = "the name is empty";
  } else if (count > max_characters) {
    out.why = "the name is longer than 16 characters";
  } else {
    out.name = std::string(reinterpret_cast<const char*>(nfc), static_cast<std::size_t>(len));
  }
  return out;
}

}  // namespace rankd
