// An entity of a scene: name, tag, shown flag, transform relative to its
// parent, children, components, and the optional parts the presenters and
// physics read (sprite, shape, label, button, slider, body, colliders).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/runtime/component.h"
#include "platform/runtime/frame_view.h"
#include "platform/runtime/types.h"

namespace engine {

class game_context;
class runtime;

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
  bool held = false;  // pointer went down on it and is still down (drawn pressed)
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
};

class entity {
 public:
  entity_handle handle() const { return handle_; }
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void set_name(std::string n) { name_ = std::move(n); }
  void set_tag(std::string t) { tag_ = std::move(t); }

  // Shown flag of this entity alone, and whether it and every parent are shown.
  bool shown_self() const { return shown_; }
  bool active() const;
  // Hiding takes its colliders out of the world; showing runs on_enable.
  void show(bool on);

  entity* parent() const;
  const std::vector<entity_handle>& children() const { return children_; }
  entity* child(const std::string& name) const;

  // World-space transform (parent transforms applied). Setting the position
  // of an entity with a body moves the body too.
  vec2 position() const;
  void set_position(vec2 world);
  float rotation() const;  // degrees, counter-clockwise
  void set_rotation(float degrees);
  vec2 local_position() const { return local_position_; }
  void set_local_position(vec2 p);
  vec2 scale() const { return scale_; }

  // Optional parts; null when absent.
  engine::sprite* sprite() { return sprite_ ? &*sprite_ : nullptr; }
  engine::shape* shape() { return shape_ ? &*shape_ : nullptr; }
  engine::label* label() { return label_ ? &*label_ : nullptr; }
  engine::button* button() { return button_ ? &*button_ : nullptr; }
  engine::slider* slider() { return slider_ ? &*slider_ : nullptr; }
  const engine::ui_rect* ui() const { return ui_ ? &*ui_ : nullptr; }
  bool on_canvas() const { return ui_.has_value(); }

  // Text of the label; no effect without one.
  void set_text(const std::string& text);
  // Tint of the sprite (or shape); reads white without either.
  rgba color() const;
  void set_color(rgba c);

  // Rigid body, when the entity has one.
  bool has_body() const { return body_.has_value(); }
  vec2 velocity() const;
  void set_velocity(vec2 v);
  // Continuous force applied during the next physics step only.
  void add_force(vec2 f);
  void sleep();

  // The sprite's world bounds meet the camera's view (works headless).
  bool visible_on_screen() const;

  // The first component of class T on this entity, or null.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
  }
  const std::vector<std::unique_ptr<component>>& components() const { return components_; }

  // Removal takes effect after the callbacks of the current phase; with a
  // delay, on the game clock. Children go too; pending calls are dropped.
  void remove(float delay = 0.0f);
  bool removing() const { return removing_; }

  game_context& rt() const;

  // The handler a component set at run time (see runtime::set_button_handler):
  // its entity, the component's index on it and the operation; op empty when none.
  entity_handle handler_entity() const { return handler_entity_; }
  int handler_component() const { return handler_component_; }
  const std::string& handler_op() const { return handler_op_; }

 private:
  friend class runtime;
  friend class scene_loader;
  runtime* runtime_ = nullptr;
  entity_handle handle_;
  std::string name_;
  std::string tag_;
  bool shown_ = true;
  bool removing_ = false;
  bool survives_loads_ = false;
  bool was_active_ = false;  // active state last seen by the runtime
  entity_handle parent_;
  std::vector<entity_handle> children_;
  vec2 local_position_;
  float local_rotation_ = 0.0f;
  vec2 scale_{1.0f, 1.0f};
  std::optional<engine::sprite> sprite_;
  std::optional<engine::shape> shape_;
  std::optional<engine::label> label_;
  std::optional<engine::button> button_;
  std::optional<engine::slider> slider_;
  std::optional<engine::ui_rect> ui_;
  std::optional<body_def> body_;
  std::vector<collider_def> colliders_;
  std::vector<std::unique_ptr<component>> components_;
  std::uint64_t order_ = 0;       // scene order key
  int physics_body_ = -1;         // id in the physics world, -1 when none
  // Button handler set at run time by a component (component index on entity).
  entity_handle handler_entity_;
  int handler_component_ = -1;
  std::string handler_op_;
};

// Where a canvas entity sits on the 1280x720 reference canvas, for drawing
// and for hit tests of the pointer.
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
