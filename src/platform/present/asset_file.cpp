// Names and reading of asset files for the presenters and audio.
#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/present/art.h"

namespace engine {

// Dots and slashes fail, so a name carries neither an extension nor a path; empty names and those
// over 128 characters fail too.
bool asset_name(const std::string& name) {
  return !name.empty() && name.size() <= 128 && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

bool read_asset(const std::string& path, std::string& out) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  if (!file) return false;
  // Cleared only once the file is open, so a failed open leaves the caller's text as it was.
  out.clear();
  char buf[16384];
  std::size_t got = 0;
  while ((got = SDL_RWread(file, buf, 1, sizeof buf)) > 0) out.append(buf, got);
  SDL_RWclose(file);
  return true;
}

}  // namespace engine
