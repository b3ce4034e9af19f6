// On-screen counters: a fixed prefix, a whole number in plain digits
// (floored when the value has a fraction) and an optional suffix, no spaces.
#pragma once

#include <string>
#include <string_view>

namespace game {

std::string label_text(std::string_view prefix, double value, std::string_view suffix = "");

}  // namespace game
