// An entity of a scene: its definition (entity_def.h), children, components
// and what the runtime keeps of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/entity_def.h"
#include "platform/runtime/types.h"

namespace engine {

class game_context;
class runtime;

// What a press of a button runs: one operation of a component, held by the
// component's entity and place on it. `class_name` and `op` name it as the
// console does ("class.op").
struct button_target {
  entity_handle entity;
  int component = -1;
  std::string class_name;
  std::string op;
  bool handler = false;  // set at run time by a component, never looked up by class
};

class entity {
 public:
  entity_handle handle() const { return handle_; }
  const std::string& name() const { return def_.name; }
  const std::string& tag() const { return def_.tag; }
  void set_name(std::string n) { def_.name = std::move(n); }
  void set_tag(std::string t) { def_.tag = std::move(t); }

  // Shown flag of this entity alone, and whether it and every parent are shown.
  bool shown_self() const { return def_.shown; }
  // Asked for every component every step: a root answers without a call.
  bool active() const {
    if (!def_.shown) return false;
    return parent_.generation == 0 || parents_active();
  }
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
  vec2 local_position() const { return def_.position; }
  void set_local_position(vec2 p);
  vec2 scale() const { return def_.scale; }
  const std::vector<collider_def>& colliders() const { return def_.colliders; }

  // Optional parts; null when absent.
  engine::sprite* sprite() { return def_.sprite ? &*def_.sprite : nullptr; }
  engine::shape* shape() { return def_.shape ? &*def_.shape : nullptr; }
  engine::label* label() { return def_.label ? &*def_.label : nullptr; }
  engine::button* button() { return def_.button ? &*def_.button : nullptr; }
  engine::slider* slider() { return def_.slider ? &*def_.slider : nullptr; }
  // The pointer went down on its button and is still down (drawn pressed):
  // live state of the entity, not of its definition.
  bool button_held() const { return button_held_; }
  const engine::ui_rect* ui() const { return def_.ui ? &*def_.ui : nullptr; }
  bool on_canvas() const { return def_.ui.has_value(); }
  // The whole definition as it stands, for what reads every part alike.
  const entity_def& def() const { return def_; }

  // Text of the label; no effect without one.
  void set_text(const std::string& text);
  // Tint of the sprite (or shape); reads white without either.
  rgba color() const;
  void set_color(rgba c);

  // Rigid body, when the entity has one.
  bool has_body() const { return def_.body.has_value(); }
  vec2 velocity() const;
  void set_velocity(vec2 v);
  // Continuous force applied during the next physics step only.
  void add_force(vec2 f);
  void sleep();

  // The sprite's world bounds meet the camera's view (works headless).
  bool visible_on_screen() const;

  // The first component of class T on this entity, or null. Components ask
  // for their neighbours often (some every few frames), so each class's
  // answer is kept once found: a short scan of pointers instead of a
  // dynamic_cast down every component.
  template <class T>
  T* get() const {
    if (found_for_ != components_.size()) {  // components were added: look again
      found_.clear();
      found_for_ = components_.size();
    }
    const void* key = &type_key<T>;
    for (const auto& [k, p] : found_)
      if (k == key) return static_cast<T*>(p);
    T* found = nullptr;
    for (auto& c : components_)
      if ((found = dynamic_cast<T*>(c.get()))) break;
    found_.push_back({key, found});
    return found;
  }
  const std::vector<std::unique_ptr<component>>& components() const { return components_; }

  // Removal takes effect after the callbacks of the current phase; with a
  // delay, on the game clock. Children go too; pending calls are dropped.
  void remove(float delay = 0.0f);
  bool removing() const { return removing_; }

  game_context& rt() const;

 private:
  friend class runtime;
  bool parents_active() const;  // every parent shown (this one is)
  runtime* runtime_ = nullptr;
  entity_handle handle_;
  entity_def def_;
  bool removing_ = false;
  bool survives_loads_ = false;
  bool was_active_ = false;  // active state last seen by the runtime
  bool button_held_ = false;
  entity_handle parent_;
  std::vector<entity_handle> children_;
  std::vector<std::unique_ptr<component>> components_;
  std::uint64_t order_ = 0;  // scene order key
  int physics_body_ = -1;    // id in the physics world, -1 when none
  template <class T>
  static constexpr char type_key = 0;  // its address names class T in found_
  // get<T>'s answers by class (null too), for the components_.size() they were found at.
  mutable std::vector<std::pair<const void*, void*>> found_;
  mutable std::size_t found_for_ = 0;
  // What a press of its button runs: resolved from the scene's binding when
  // the entity is built, overwritten by set_button_handler.
  button_target target_;
};

// Where a canvas entity sits on the 1280x720 reference canvas, for drawing
// and for hit tests of the pointer.
struct canvas_box {
  vec2 top_left;
  vec2 size;
  bool contains(vec2 p) const {
    return p.x >= top_left.x && p.x <= top_left.x + size.x && p.y >= top_left.y &&
           p.y <= top_left.y + size.y;
  }
  vec2 center() const { return {top_left.x + size.x * 0.5f, top_left.y + size.y * 0.5f}; }
};

// The entity's rectangle: its anchor is a point of the parent's rectangle
// (of the whole canvas when the parent is not on the canvas or absent).
canvas_box canvas_rect(const entity& e);

}  // namespace engine
