/*
 * Loads an image file through SDL2_image and copies it into a tightly packed ARGB array; out is
 * written only once loading and conversion have both succeeded.
 */
#include "platform/present/image_file.h"

#include <SDL.h>

#include <cstring>

#include "platform/present/sdl_libraries.h"

namespace engine {

bool read_image(const std::string& path, image& out, std::string& error) {
  const image_library* img = image_lib(&error);
  if (!img) return false;
  SDL_Surface* loaded = img->IMG_Load(path.c_str());
  if (!loaded) {
    error = "cannot read " + path + ": " + IMG_GetError();
    return false;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!s) {
    error = std::string("cannot convert ") + path + ": " + SDL_GetError();
    return false;
  }
  out.width = s->w;
  out.height = s->h;
  out.argb.resize(static_cast<std::size_t>(s->w) * s->h);
  SDL_LockSurface(s);
  // Rows are copied one by one because a surface's pitch can be larger than its width times four
  // bytes, while argb has no padding between rows.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(
        &out.argb[static_cast<std::size_t>(y) * s->w],
        static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
        static_cast<std::size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return true;
}

}  // namespace engine
