#include "platform/host/install_place.h"

#include <cstdlib>
#include <filesystem>

#include "platform/base/utf8_path.h"
#include "platform/runtime/program_file.h"

// The share folder as seen from the bin folder of an install; set by the
// build from its install folders.
#ifndef ALIFTAXI_ASSETS_FROM_BIN
#define ALIFTAXI_ASSETS_FROM_BIN "../share/aliftaxi"
#endif

namespace engine {

std::string assets_dir_for(const std::string& exe, const std::string& from_bin) {
  namespace fs = std::filesystem;
  if (const char* env = std::getenv("ALIFTAXI_ASSETS"); env && *env) return env;
  std::error_code ec;
  if (!exe.empty()) {
    const fs::path bin = utf8_path(exe).parent_path();
    if (fs::is_directory(bin / "assets", ec)) return utf8_text(bin / "assets");
    const fs::path shared = (bin / utf8_path(from_bin)).lexically_normal();
    if (fs::is_directory(shared / "scenes", ec)) return utf8_text(shared);
  }
  return "./assets";
}

std::string installed_assets_dir(const char* argv0) {
  return assets_dir_for(utf8_text(program_file(argv0)), ALIFTAXI_ASSETS_FROM_BIN);
}

}  // namespace engine
