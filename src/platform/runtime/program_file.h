// Where this program's own file is, to find what is installed beside it.
#pragma once

#include <filesystem>

namespace engine {

// The running program's file; when the system does not say, argv[0] made
// absolute; empty when neither is known.
std::filesystem::path program_file(const char* argv0);

}  // namespace engine
