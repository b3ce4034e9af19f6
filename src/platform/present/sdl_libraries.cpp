// Opening the image, font and mixer libraries by name, once each.
#include "platform/present/sdl_libraries.h"

#include <SDL.h>

#include <thread>

namespace engine {

namespace {

// The file names of Debian's, Android's and the Windows builds.
#ifdef __ANDROID__
constexpr const char* image_file = "libSDL2_image.so";
constexpr const char* font_file = "libSDL2_ttf.so";
constexpr const char* mixer_file = "libSDL2_mixer.so";
#elif defined(_WIN32)
constexpr const char* image_file = "SDL2_image.dll";
constexpr const char* font_file = "SDL2_ttf.dll";
constexpr const char* mixer_file = "SDL2_mixer.dll";
#else
constexpr const char* image_file = "libSDL2_image-2.0.so.0";
constexpr const char* font_file = "libSDL2_ttf-2.0.so.0";
constexpr const char* mixer_file = "libSDL2_mixer-2.0.so.0";
#endif

// One library file being opened: binds functions by name and keeps the
// first reason it cannot be used. The browser build links the libraries,
// so there each function is simply its own address.
#ifdef __EMSCRIPTEN__
class library_file {
 public:
  explicit library_file(const char*) {}
  template <class F>
  void bind(F& slot, F linked, const char*) {
    slot = linked;
  }
  std::string error() const { return ""; }
};
#else
class library_file {
 public:
  explicit library_file(const char* name) : name_(name), handle_(SDL_LoadObject(name)) {
    if (!handle_) error_ = std::string("cannot open ") + name + ": " + SDL_GetError();
  }
  template <class F>
  void bind(F& slot, F, const char* function) {
    if (!handle_) return;
    slot = reinterpret_cast<F>(SDL_LoadFunction(handle_, function));
    if (!slot && error_.empty())
      error_ = std::string("cannot use ") + name_ + ": it has no " + function;
  }
  const std::string& error() const { return error_; }

 private:
  const char* name_;
  void* handle_;  // kept open for the program's life
  std::string error_;
};
#endif

#ifdef __EMSCRIPTEN__
#define ALIFTAXI_BIND(f) file.bind(lib.f, &::f, #f);
#else
#define ALIFTAXI_BIND(f) file.bind(lib.f, decltype(&::f){}, #f);
#endif
void bind_all(image_library& lib, library_file& file) { ALIFTAXI_IMAGE_FUNCTIONS(ALIFTAXI_BIND) }
void bind_all(font_library& lib, library_file& file) { ALIFTAXI_FONT_FUNCTIONS(ALIFTAXI_BIND) }
void bind_all(mixer_library& lib, library_file& file) { ALIFTAXI_MIXER_FUNCTIONS(ALIFTAXI_BIND) }
#undef ALIFTAXI_BIND

// Opened once, even when two threads ask at once (a function-local static);
// the error is written while opening and only read after.
template <class Library>
const Library* opened(const char* file_name, std::string* why) {
  static Library lib;
  static std::string error;
  static const bool ok = [&] {
    library_file file(file_name);
    bind_all(lib, file);
    error = file.error();
    return error.empty();
  }();
  if (!ok && why) *why = error;
  return ok ? &lib : nullptr;
}

}  // namespace

const image_library* image_lib(std::string* why) { return opened<image_library>(image_file, why); }
const font_library* font_lib(std::string* why) { return opened<font_library>(font_file, why); }
const mixer_library* mixer_lib(std::string* why) { return opened<mixer_library>(mixer_file, why); }

void open_libraries_early() {
#ifndef __EMSCRIPTEN__
  std::thread([] {
    image_lib();
    font_lib();
    mixer_lib();
  }).detach();
#endif
}

}  // namespace engine
