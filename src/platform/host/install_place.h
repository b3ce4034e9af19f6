// Where the program's assets are, whether it runs from its build folder or
// from an installed tree (bin/aliftaxi beside share/aliftaxi).
#pragma once

#include <string>

namespace engine {

// ALIFTAXI_ASSETS if set; else <folder of the executable>/assets when it
// exists (the build folder); else <folder of the executable>/`from_bin`
// when it holds scenes (an installed tree); else ./assets. `exe` is the
// program's own path, symlinks resolved.
std::string assets_dir_for(const std::string& exe, const std::string& from_bin);

// The same for this process: the executable found through /proc/self/exe
// (argv0 when that fails) and the installed layout this build was made for.
std::string installed_assets_dir(const char* argv0);

}  // namespace engine
