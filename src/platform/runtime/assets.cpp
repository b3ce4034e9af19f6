/*
 * Picks the assets folder from the environment, the program's own folder or the working directory,
 * in that order.
 */
#include "platform/runtime/assets.h"

#include <cstdlib>
#include <filesystem>

#include "platform/base/utf8_path.h"
#include "platform/runtime/program_file.h"

namespace engine {

std::string find_assets_dir(const char* argv0) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("ALIFTAXI_ASSETS"); env && *env) return env;
  std::error_code ec;
  const fs::path exe = program_file(argv0);
  if (!exe.empty()) {
    fs::path beside = exe.parent_path() / "assets";
    // With an error code, a failed lookup counts as no folder instead of throwing.
    if (fs::is_directory(beside, ec)) return utf8_text(beside);
  }
  return "./assets";
}

}  // namespace engine
