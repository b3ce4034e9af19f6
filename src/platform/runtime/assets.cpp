/*
 * Picks the assets folder from the environment, unchecked, or else from beside the executable or
 * the working directory.
 */
#include "platform/runtime/assets.h"

#include <cstdlib>
#include <filesystem>

namespace engine {

std::string find_assets_dir(const char* argv0) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("ALIFTAXI_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without a readable /proc link, the path the program was started with serves instead.
  if (ec && argv0 && *argv0) exe = fs::absolute(argv0, ec);
  if (!exe.empty()) {
    fs::path beside = exe.parent_path() / "assets";
    if (fs::is_directory(beside, ec)) return beside.string();
  }
  return "./assets";
}

}  // namespace engine
