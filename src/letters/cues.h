// What the player must do next: the wave caption text and the next-letter
// cue (glyph and colour), read from the board's class-wide state.
#pragma once

#include <array>
#include <string_view>

#include "platform/runtime/component.h"

namespace game {

// The 28 letters in alphabetical order, one code point each (UTF-8).
inline constexpr std::array<std::string_view, 28> letter_glyphs{
    "\u0627", "\u0628", "\u062A", "\u062B", "\u062C", "\u062D", "\u062E",
    "\u062F", "\u0630", "\u0631", "\u0632", "\u0633", "\u0634", "\u0635",
    "\u0636", "\u0637", "\u0638", "\u0639", "\u063A", "\u0641", "\u0642",
    "\u0643", "\u0644", "\u0645", "\u0646", "\u0647", "\u0648", "\u064A"};

// The cue colour for kananum mod 6: red, blue, yellow, green, magenta, cyan.
inline constexpr std::array<engine::rgba, 6> cue_colors{{
    {1.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 1.0f},
    {1.0f, 0.92156863f, 0.015686275f, 1.0f},
    {0.0f, 1.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 1.0f, 1.0f},
    {0.0f, 1.0f, 1.0f, 1.0f},
}};

class textwave : public engine::component {
 public:
  engine::entity_handle uiText;  // own label, looked up at start
  void start() override;
  void update() override;
};

class chengetext : public engine::component {
 public:
  void start() override;
  void update() override;
};

class chengecolor : public engine::component {
 public:
  void start() override;
  void update() override;
};

}  // namespace game
