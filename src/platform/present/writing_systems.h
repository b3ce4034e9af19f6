// Splitting a label into runs of one writing system, so each run is drawn
// with a font that has its glyphs (the Arabic font has no Latin letters) and
// Arabic runs are shaped right to left.
#pragma once

#include <string>
#include <vector>

namespace engine {

enum class script { latin, arabic, japanese };

struct text_run {
  script kind = script::latin;
  std::string text;  // UTF-8
};

// Decodes one UTF-8 sequence at `at`, moving past it; U+FFFD for a bad one.
char32_t decode_utf8(const std::string& s, std::size_t& at);

// The script whose names font covers `c` (accented Latin, the whole Arabic
// block, kanji and full-width forms); `covered` is false for a character no
// names font holds, so no font is fetched for it.
script names_script(char32_t c, bool& covered);

// Runs in reading order. Spaces stay with the run around them; a label with
// any kana or kanji draws its non-Arabic text with the Japanese font, which
// has Latin glyphs too, so "メンタル:3" is one run. A zero-width (non-)joiner
// stays in the Arabic run around it, where it shapes the letters beside it.
std::vector<text_run> split_runs(const std::string& utf8);

// The size of a run against the label's: Arabic letters inside a sentence of
// another script are set a third larger, so an alif among Latin words reads
// as the Arabic letter and not as a Latin "l" or "I"; every other run, and
// Arabic on its own, keeps the label's size.
float run_scale(const std::vector<text_run>& runs, const text_run& run);

}  // namespace engine
