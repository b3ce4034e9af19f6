// What an entity carries, defined once: name, tag, shown flag, transform
// relative to its parent, and the optional parts the presenters and physics
// read. Scene data fills one; building an entity is one assignment of it.
// A new part is one field here, its schema (part_schemas.cpp) and its
// drawing (view.cpp). Only what scene data gives lives here; what the
// runtime learns while it runs (a button held down) is the entity's own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/rgba.h"
#include "platform/base/vec2.h"
#include "platform/physics/physics.h"
#include "platform/runtime/frame_view.h"

namespace engine {

// A picture from assets/art/NAME.svg, drawn centred on the entity.
struct sprite {
  std::string art;        // file stem under assets/art
  vec2 size{1.0f, 1.0f};  // world units (or reference pixels on the UI canvas)
  rgba color;             // tint, kept exactly as set
  int layer = 0;          // drawn lowest layer first, then by order, then scene order
  int order = 0;
};

// A simple shape drawn where no picture is needed.
struct shape {
  using kind = shape_form;
  kind form = kind::rect;
  vec2 size{1.0f, 1.0f};
  rgba color;
  float corner = 12.0f;  // panel corner radius in reference pixels or units
  int layer = 0;
  int order = 0;
};

struct label {
  std::string text;
  float size = 32.0f;  // text height: reference pixels on the UI canvas, scene units in the world
  rgba color{1.0f, 1.0f, 1.0f, 1.0f};
  using align = text_align;
  align alignment = align::center;
  // A rim of this colour around every glyph, so the text reads over any
  // picture; alpha 0 (the default) draws none.
  rgba outline{0.0f, 0.0f, 0.0f, 0.0f};
  int layer = 10;
  int order = 0;
};

// A button runs `binding` ("class.operation") when released over while shown
// and pressable. A component may replace the handler at run time.
struct button {
  std::string binding;
  bool pressable = true;
  std::string key;  // optional SDL key name ("Up", "Space", "Return"...)
  rgba normal{0.25f, 0.45f, 0.85f, 1.0f};
  rgba pressed{0.15f, 0.30f, 0.60f, 1.0f};
  rgba disabled{0.45f, 0.45f, 0.45f, 1.0f};
};

// Display only: shows value within min..max.
struct slider {
  float min = 0.0f;
  float max = 1.0f;
  float value = 0.0f;
};

// Placement on the 1280x720 UI canvas. The anchor is a point of the canvas
// (0..1 each way, 0,0 top-left); offset and size are reference pixels; the
// entity's rectangle is centred on anchor + offset.
struct ui_rect {
  vec2 anchor{0.5f, 0.5f};
  vec2 offset{0.0f, 0.0f};
  vec2 size{100.0f, 40.0f};
  // Once shown during play, its buttons (and its children's) let no pointer
  // press them for this many seconds of real time: a panel that opens under
  // a tap meant for the road is not pressed by it.
  float settle = 0.0f;
};

struct entity_def {
  std::string name;
  std::string tag;
  bool shown = true;
  vec2 position;  // relative to the parent
  float rotation = 0.0f;
  vec2 scale{1.0f, 1.0f};
  std::optional<engine::sprite> sprite;
  std::optional<engine::shape> shape;
  std::optional<engine::label> label;
  std::optional<engine::button> button;
  std::optional<engine::slider> slider;
  std::optional<ui_rect> ui;
  std::optional<body_def> body;
  std::vector<collider_def> colliders;
};

}  // namespace engine
