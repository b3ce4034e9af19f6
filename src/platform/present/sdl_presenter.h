// Factories for the SDL2 presenters and audio device. The header itself is
// free of SDL so the app and the console can include it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/audio_device.h"
#include "platform/runtime/presenter.h"

namespace engine {

using log_fn = std::function<void(const std::string&)>;

struct window_options {
  std::string assets_dir = "assets";
  std::string title = "Alif Taxi";
  int width = 1280;  // window size in screen points; drawn at the drawable size
  int height = 720;
  bool fullscreen = false;  // at start; set_fullscreen changes it
  bool vsync = true;
  log_fn log;  // one line per problem (missing art, no font...); stderr when empty
  // Called once the display's video is set up, before the window and its
  // renderer are made: where a host starts work of its own to overlap them.
  std::function<void()> video_ready;
};

// A resizable, letterboxed 16:9 window; null with `error` set when there is
// no display.
std::unique_ptr<presenter> make_window_presenter(const window_options& options, std::string& error);

// Draws into a 1280x720 surface with the software renderer; needs no video
// driver. `screenshot` writes exactly that surface.
std::unique_ptr<presenter> make_offscreen_presenter(std::string assets_dir, std::string& error,
                                                    log_fn log = {});

// What an SDL presenter's caches hold and how often they had to make a
// texture: a label is made once per text, size and colour, a sprite once per
// art and pixel size, and both are dropped after a while unused.
struct render_counts {
  std::uint64_t labels_made = 0;
  std::uint64_t sprites_made = 0;
  std::size_t labels_cached = 0;
  std::size_t sprites_cached = 0;
  std::uint64_t texture_pixels = 0;  // held by the sprite and outlined-label textures
};
// Zeros for a presenter that is not one of these.
render_counts counts_of(const presenter& p);

// Music and effects synthesised from the recipes in assets_dir/sounds. With
// `mute` or without an audio device it stays silent (the latter logs one line).
// What the audio library itself writes to standard error while the device
// opens goes to `library_log` (the log file only) instead. Every clip is made
// as the device opens, or with `clips_later` one per update() after it (so no
// single frame makes them all), each sooner if it is played first.
std::unique_ptr<audio_device> make_sdl_audio(std::string assets_dir, bool mute, log_fn log,
                                             log_fn library_log = {}, bool clips_later = false);
// The same device opened on a thread of its own, so the first frames do not
// wait for it: until it is open the music asked for is remembered and starts
// when it is ready, and effects are left out. `log` and `library_log` are
// called from that thread while it opens, so they must be safe to call from
// another thread.
std::unique_ptr<audio_device> make_sdl_audio_in_background(std::string assets_dir, bool mute,
                                                           log_fn log, log_fn library_log = {});

}  // namespace engine
