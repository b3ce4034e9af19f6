// What the runtime hands to a presenter each frame, what it gets back (input),
// and the audio device. Null presenters stand in headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/entity.h"
#include "platform/runtime/types.h"

namespace engine {

constexpr float canvas_width = 1280.0f;
constexpr float canvas_height = 720.0f;

struct camera {
  vec2 center{0.0f, 0.0f};
  float half_height = 5.0f;  // half width is half_height * 16 / 9
};

// One thing to draw. World items use scene units with y up; canvas items use
// reference pixels of the 1280x720 canvas with y down.
struct draw_item {
  enum class what { sprite, shape, label, slider } kind = what::sprite;
  bool canvas = false;
  vec2 center;
  vec2 size;
  float rotation = 0.0f;  // degrees, counter-clockwise
  rgba color;             // as set; the presenter clamps
  std::string art;        // sprite
  shape::kind form = shape::kind::rect;
  float corner = 0.0f;
  std::string text;  // label
  float text_size = 32.0f;
  label::align alignment = label::align::center;
  float fraction = 0.0f;  // slider fill, 0..1
  int layer = 0;
  int order = 0;
};

struct frame_view {
  engine::camera camera;
  rgba background{0.1f, 0.1f, 0.12f, 1.0f};
  std::vector<draw_item> items;  // already sorted: world first, then canvas; by layer, order
  std::string overlay;           // e.g. frame time with --fps; empty for none
};

// Input gathered by a presenter while polling events.
struct input_events {
  bool quit = false;
  bool focus_lost = false;     // minimised, hidden or in the background
  bool focus_gained = false;
  bool pointer_down = false;   // went down this poll
  bool pointer_up = false;     // went up this poll
  bool pointer_held = false;   // is down now
  vec2 pointer;                // canvas reference pixels
  std::vector<std::string> keys_down;  // SDL key names pressed this poll ("Up", "Space", "F11")
  std::vector<std::string> keys_up;
  bool back = false;           // Android back key or Escape
};

class presenter {
 public:
  virtual ~presenter() = default;
  virtual void poll(input_events& ev) = 0;
  virtual void draw(const frame_view& view) = 0;
  // Writes the last drawn frame as PNG; false with `error` set when it cannot.
  virtual bool screenshot(const std::string& path, std::string& error) = 0;
  virtual bool has_window() const = 0;
};

class audio_device {
 public:
  virtual ~audio_device() = default;
  virtual void play_music(const std::string& clip) = 0;  // from its beginning, looping
  virtual void stop_music() = 0;
  virtual void play_effect(const std::string& clip) = 0;  // once, over the music
  virtual void pause_all(bool paused) = 0;
};

std::unique_ptr<presenter> make_null_presenter();
std::unique_ptr<audio_device> make_null_audio();

}  // namespace engine
