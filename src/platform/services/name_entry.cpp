#include "platform/services/name_entry.h"

namespace engine {

namespace {
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
// Bytes of the UTF-8 character that starts with `lead`; 0 for a byte no character starts with.
std::size_t char_bytes(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}
}  // namespace

void name_entry::type(const std::string& utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t n = char_bytes(lead);
    bool whole = n > 0 && i + n <= utf8.size();
    for (std::size_t k = 1; whole && k < n; ++k)
      whole = continuation(static_cast<unsigned char>(utf8[i + k]));
    if (!whole) {  // not a character: skipped
      ++i;
      continue;
    }
    const bool control = n == 1 && (lead < 0x20 || lead == 0x7f);
    if (!control) {
      if (text_.size() + n > max_) return;  // full: the rest is not typed
      text_.append(utf8, i, n);
    }
    i += n;
  }
}

void name_entry::backspace() {
  while (!text_.empty() && continuation(static_cast<unsigned char>(text_.back()))) text_.pop_back();
  if (!text_.empty()) text_.pop_back();
}

}  // namespace engine
