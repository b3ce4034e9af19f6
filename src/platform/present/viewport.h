// The 16:9 canvas letterboxed into an output of any size, and the camera's
// mapping of world units onto the canvas. Plain arithmetic, no SDL.
#pragma once

#include <algorithm>

#include "platform/present/presenter.h"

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
