// Reads a PNG back (screenshots in tests and console scenarios). No SDL here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;  // row by row, 0xAARRGGBB
  std::uint32_t at(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// False with `error` set when the file cannot be read as an image.
bool read_image(const std::string& path, image& out, std::string& error);

}  // namespace engine
