// Checks on our SVG art before it reaches SDL2_image's rasteriser, which
// silently drops some elements.
#pragma once

#include <string>

namespace engine {

// False with `why` set when the art uses <text> or <use> (or text's own
// children), which the rasteriser would leave out, or is not SVG at all.
bool check_art(const std::string& svg_text, std::string& why);

}  // namespace engine
