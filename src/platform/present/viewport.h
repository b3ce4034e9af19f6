// The 16:9 canvas letterboxed into an output of any size, and the camera's
// mapping of world units onto the canvas. Plain arithmetic, no SDL.
#pragma once

#include <algorithm>

#include "platform/runtime/frame_view.h"

namespace engine {

struct letterbox {
  float scale = 1.0f;  // output pixels per canvas reference pixel
  float x = 0.0f;      // top-left of the canvas in output pixels
  float y = 0.0f;
  float width() const { return canvas_width * scale; }
  float height() const { return canvas_height * scale; }
  vec2 to_output(vec2 canvas) const { return {x + canvas.x * scale, y + canvas.y * scale}; }
  vec2 to_canvas(vec2 output) const { return {(output.x - x) / scale, (output.y - y) / scale}; }
};

inline letterbox fit_canvas(float out_w, float out_h) {
  letterbox box;
  if (out_w <= 0.0f || out_h <= 0.0f) return box;
  box.scale = std::min(out_w / canvas_width, out_h / canvas_height);
  box.x = (out_w - box.width()) * 0.5f;
  box.y = (out_h - box.height()) * 0.5f;
  return box;
}

// A window size in screen points.
struct window_size {
  int width = 0;
  int height = 0;
};

// The asked size (16:9 for the game), shrunk as little as needed to fit within
// 85 % of a display's usable area, so that the window and its frame fit on a
// small screen; never below 160x90 points.
inline window_size fit_window(int usable_w, int usable_h, int wanted_w, int wanted_h) {
  const float w = static_cast<float>(std::max(wanted_w, 160));
  const float h = static_cast<float>(std::max(wanted_h, 90));
  float k = std::min(
      {1.0f, 0.85f * static_cast<float>(usable_w) / w, 0.85f * static_cast<float>(usable_h) / h});
  k = std::max({k, 160.0f / w, 90.0f / h});
  if (wanted_w * 9 == wanted_h * 16) {
    // Whole 16:9 steps, so the canvas fills the window without a bar.
    const int steps = std::max(static_cast<int>(w * k) / 16, 10);
    return {steps * 16, steps * 9};
  }
  return {static_cast<int>(w * k), static_cast<int>(h * k)};
}

// Canvas reference pixels per world unit for this camera.
inline float canvas_per_unit(const camera& cam) {
  return cam.half_height > 0.0f ? canvas_height * 0.5f / cam.half_height : 1.0f;
}

// A world point (y up) on the canvas (y down).
inline vec2 world_to_canvas(const camera& cam, vec2 world) {
  const float k = canvas_per_unit(cam);
  return {canvas_width * 0.5f + (world.x - cam.center.x) * k,
          canvas_height * 0.5f - (world.y - cam.center.y) * k};
}

}  // namespace engine
