// Where the built assets are for the presentation tests.
#pragma once

#include <cstdlib>
#include <string>

inline std::string assets_dir() {
  const char* dir = std::getenv("ALIFTAXI_ASSETS");
  return dir && *dir ? dir : "assets";
}
