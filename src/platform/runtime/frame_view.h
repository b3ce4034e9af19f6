// What the runtime hands a presenter each frame: the camera and the sorted
// things to draw. Presenters implement this contract; the runtime owns it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/rgba.h"
#include "platform/base/vec2.h"

namespace engine {

constexpr float canvas_width = 1280.0f;
constexpr float canvas_height = 720.0f;

struct camera {
  vec2 center{0.0f, 0.0f};
  float half_height = 5.0f;  // half width is half_height * 16 / 9
};

enum class shape_form { rect, circle, panel };  // panel: rounded rectangle
enum class text_align { left, center, right };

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
  shape_form form = shape_form::rect;
  float corner = 0.0f;
  std::string text;  // label
  float text_size = 32.0f;
  rgba outline{0.0f, 0.0f, 0.0f, 0.0f};  // label: a rim around the glyphs; alpha 0 for none
  text_align alignment = text_align::center;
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

}  // namespace engine
