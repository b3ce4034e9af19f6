/*
 * Finds the running program's file through the /proc/self/exe link, with argv[0] as the fallback.
 */
#include "platform/runtime/program_file.h"

namespace engine {

std::filesystem::path program_file(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0 && *argv0) exe = fs::absolute(argv0, ec);
  // Without a usable argv[0], ec still holds the failed link read, so the path comes back empty.
  return ec ? fs::path() : exe;
}

}  // namespace engine
