/*
 * Ties the window to its desktop entry through one app id, used for the window class and, outside
 * the browser, the store address, and draws the window's icon from an SVG. The id and web address
 * are macros the build may define.
 */
#include "platform/present/window_identity.h"

#include <SDL.h>

#include "platform/present/art.h"
#include "platform/present/sdl_libraries.h"

#ifndef ALIFTAXI_APP_ID
#define ALIFTAXI_APP_ID "org.alif.aliftaxi"
#endif
#ifndef ALIFTAXI_WEB_URL
#define ALIFTAXI_WEB_URL ""
#endif

namespace engine {

const char* app_id() { return ALIFTAXI_APP_ID; }

void name_window_class() {
  // SDL reads these when its video starts; overwrite = 0 keeps the player's.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", app_id(), 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", app_id(), 0);
}

bool give_window_icon(SDL_Window* window, const std::string& svg_path) {
  constexpr int side = 64;
  std::string svg;
  if (!read_asset(svg_path, svg)) return false;
  const image_library* img = image_lib();
  if (!img) return false;
  // The stream reads svg's bytes in place, so the string must outlive it.
  SDL_RWops* mem = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* icon = img->IMG_LoadSizedSVG_RW(mem, side, side);
  // The SVG loader does not close the stream, so it is closed here, before the result is tested.
  SDL_RWclose(mem);
  if (!icon) return false;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
  return true;
}

std::string store_page_url() {
#ifdef __EMSCRIPTEN__
  return ALIFTAXI_WEB_URL;
#else
  return std::string("appstream:") + app_id();
#endif
}

void open_store_page() {
  const std::string url = store_page_url();
  // A fixed address of the build's own, never one from outside.
  if (!url.empty()) SDL_OpenURL(url.c_str());
}

}  // namespace engine
