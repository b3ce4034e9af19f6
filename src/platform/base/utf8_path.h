// The game's text is UTF-8, file names included. A path built from a plain
// std::string reads it in the system's code page on Windows, so a folder named
// "dätä-ü" would not be found: these go through UTF-8 both ways (on Linux
// they change nothing).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_text(const std::filesystem::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// std::fopen for a UTF-8 name (_wfopen on Windows, where fopen reads the
// system's code page).
inline std::FILE* utf8_fopen(const std::string& name, const char* mode) {
#ifdef _WIN32
  return _wfopen(utf8_path(name).c_str(), utf8_path(mode).c_str());
#else
  return std::fopen(name.c_str(), mode);
#endif
}

}  // namespace engine
