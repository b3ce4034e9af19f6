#include "platform/host/install_place.h"

#include <cstdlib>
#include <filesystem>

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
    const fs::path bin = fs::path(exe).parent_path();
    if (fs::is_directory(bin / "assets", ec)) return (bin / "assets").string();
    const fs::path shared = (bin / from_bin).lexically_normal();
    if (fs::is_directory(shared / "scenes", ec)) return shared.string();
  }
  return "./assets";
}

std::string installed_assets_dir(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0 && *argv0) exe = fs::absolute(argv0, ec);
  return assets_dir_for(exe.string(), ALIFTAXI_ASSETS_FROM_BIN);
}

}  // namespace engine
