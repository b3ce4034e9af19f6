// Checks on our SVG art before it reaches SDL2_image's rasteriser, which
// silently drops some elements.
#pragma once

#include <string>

namespace engine {

// False with `why` set when the art uses <text> or <use> (or text's own
// children), which the rasteriser would leave out, or is not SVG at all.
bool check_art(const std::string& svg_text, std::string& why);

// A name that scene data may give for a file under assets (art, clips):
// letters, digits, '_' and '-', so it cannot reach outside its folder.
bool asset_name(const std::string& name);

// The whole file, read through SDL_RWops so Android packages work too.
bool read_asset(const std::string& path, std::string& out);

}  // namespace engine
