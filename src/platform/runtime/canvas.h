// Where a canvas entity sits on the 1280x720 reference canvas, for drawing
// and for hit tests of the pointer.
#pragma once

#include "platform/runtime/entity.h"

namespace engine {

struct canvas_box {
  vec2 top_left;
  vec2 size;
  bool contains(vec2 p) const {
    return p.x >= top_left.x && p.x <= top_left.x + size.x && p.y >= top_left.y && p.y <= top_left.y + size.y;
  }
  vec2 center() const { return {top_left.x + size.x * 0.5f, top_left.y + size.y * 0.5f}; }
};

// The entity's rectangle: its anchor is a point of the parent's rectangle
// (of the whole canvas when the parent is not on the canvas or absent).
canvas_box canvas_rect(const entity& e);

}  // namespace engine
