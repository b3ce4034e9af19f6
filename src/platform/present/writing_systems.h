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

// Runs in reading order. Spaces stay with the run around them; a label with
// any kana or kanji draws its non-Arabic text with the Japanese font, which
// has Latin glyphs too, so "メンタル:3" is one run.
std::vector<text_run> split_runs(const std::string& utf8);

}  // namespace engine
