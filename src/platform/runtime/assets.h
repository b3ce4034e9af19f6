// Finds the folder of scenes, templates, art and sounds.
#pragma once

#include <string>

namespace engine {

// ALIFTAXI_ASSETS if set, else <folder of the executable>/assets if it
// exists, else ./assets.
std::string find_assets_dir(const char* argv0);

}  // namespace engine
