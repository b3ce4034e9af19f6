// SDL2_image, SDL2_ttf and SDL2_mixer, opened on first use rather than
// linked, so that a program that draws nothing and plays nothing (the
// headless console, --check) does not load them and the codec libraries
// they bring, and a window can open while they load. The browser build
// links them, as it cannot open libraries.
#pragma once

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

namespace engine {

// The formatter never settles on these lists.
// clang-format off
#define ALIFTAXI_IMAGE_FUNCTIONS(X) X(IMG_Load) X(IMG_LoadSizedSVG_RW) X(IMG_SavePNG)
#define ALIFTAXI_FONT_FUNCTIONS(X)                                                                 \
  X(TTF_Init) X(TTF_Quit) X(TTF_OpenFontRW) X(TTF_CloseFont) X(TTF_SetFontDirection)                \
  X(TTF_SetFontScriptName) X(TTF_FontAscent) X(TTF_FontLineSkip) X(TTF_RenderUTF8_Blended)        \
  X(TTF_GlyphIsProvided32)
#define ALIFTAXI_MIXER_FUNCTIONS(X)                                                                \
  X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_LoadWAV_RW) X(Mix_LoadMUS_RW)     \
  X(Mix_FreeChunk) X(Mix_FreeMusic) X(Mix_PlayChannel) X(Mix_PlayMusic) X(Mix_HaltChannel)           \
  X(Mix_HaltMusic) X(Mix_Pause) X(Mix_PauseMusic) X(Mix_Resume) X(Mix_ResumeMusic) X(Mix_Volume)     \
  X(Mix_VolumeMusic) X(Mix_ReserveChannels) X(Mix_Playing)
// clang-format on

#define ALIFTAXI_POINTER(f) decltype(&::f) f = nullptr;
struct image_library {
  ALIFTAXI_IMAGE_FUNCTIONS(ALIFTAXI_POINTER)
};
struct font_library {
  ALIFTAXI_FONT_FUNCTIONS(ALIFTAXI_POINTER)
};
struct mixer_library {
  ALIFTAXI_MIXER_FUNCTIONS(ALIFTAXI_POINTER)
};
#undef ALIFTAXI_POINTER

// Each library, opened the first time it is asked for (from any thread);
// null when it cannot be opened or lacks a function, and then `why` says so.
const image_library* image_lib(std::string* why = nullptr);
const font_library* font_lib(std::string* why = nullptr);
const mixer_library* mixer_lib(std::string* why = nullptr);

// Opens all three now, on a thread of its own, so that first use finds them open.
void open_libraries_early();

}  // namespace engine
