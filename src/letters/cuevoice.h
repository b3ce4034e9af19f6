// Beside the next-letter cue, for learners: the letter's name spoken when the
// cue moves on to it (and again on the repeat button), and its name in Latin
// letters under the cue when the player has asked for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/component.h"

namespace game {

// The letters' names in Latin letters, in alphabetical order.
inline constexpr std::array<std::string_view, 28> letter_latin_names{
    "alif", "bāʾ", "tāʾ",  "thāʾ", "jīm", "ḥāʾ", "khāʾ", "dāl",  "dhāl",  "rāʾ",
    "zāy",  "sīn", "shīn", "ṣād",  "ḍād", "ṭāʾ", "ẓāʾ",  "ʿayn", "ghayn", "fāʾ",
    "qāf",  "kāf", "lām",  "mīm",  "nūn", "hāʾ", "wāw",  "yāʾ"};

// The letter the cue shows (1..28) for a letter count, or 0 when the cue
// keeps what it showed (28 and beyond, or negative).
int cue_letter(std::int32_t kananum);

// The spoken clip of letter n (1..28), made at build time.
std::string voice_clip(int n);

// Says the cue's letter once the cue has rested on it for `settle` seconds of
// game time, so quick hits in a row (or a bomb sweeping the board) say only
// the letter they end on, and a frozen game (run over, paused) says nothing.
// A letter hit out of order leaves the cue, and so the voice, where it is.
class cuevoice : public engine::component {
 public:
  float settle = 0.3f;
  std::int32_t letter = 0;  // the cue's letter, 1..28 (0 before the first)
  bool waiting = false;     // its name is still to be said
  float rested = 0.0f;      // seconds the cue has shown it

  void start() override;
  void update() override;
  void repeat();  // says the cue's letter now (the repeat button)

 private:
  void say();
};

// Shows the cue letter's Latin name on its own label while the store's
// "letternames" holds 1, and nothing otherwise.
class cuelatin : public engine::component {
 public:
  std::int32_t letter = 0;  // the cue's letter, 1..28 (0 before the first)
  void update() override;
};

}  // namespace game
