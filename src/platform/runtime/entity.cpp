// Entity methods: hierarchy, shown state, transform, parts and the body.
#include "platform/runtime/entity.h"

#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_impl.h"

namespace engine {

// Walks up until a hidden parent is met. It does not look at this entity's own flag, which
// active() tests first. A parent that no longer exists ends the walk as if this were a root.
bool entity::parents_active() const {
  for (const entity* e = parent(); e; e = e->parent()) {
    if (!e->def_.shown) return false;
    if (e->parent_.generation == 0) break;  // a root: no parent to look up
  }
  return true;
}

void entity::show(bool on) {
  if (def_.shown == on) return;
  def_.shown = on;
  // Opened before the refresh so that it covers the hooks run there, for this entity and its
  // subtree.
  runtime::impl::callback_scope scope(*runtime_);
  runtime::impl::refresh_active(*runtime_, *this);
}

entity* entity::parent() const { return runtime_->find(parent_); }

// Looks at direct children only; the first match wins.
entity* entity::child(const std::string& name) const {
  for (entity_handle h : children_)
    if (entity* c = runtime_->find(h); c && c->def_.name == name) return c;
  return nullptr;
}

vec2 entity::position() const { return runtime::impl::transform_of(*this).position; }

void entity::set_position(vec2 world) { runtime_->impl_->entities.set_world(*this, world, true); }

float entity::rotation() const { return runtime::impl::transform_of(*this).rotation; }

void entity::set_rotation(float degrees) {
  entity* p = parent();
  // transform_of adds the parent's world rotation, so it is taken off here: 90 degrees asked under
  // a parent at 30 is stored as 60.
  def_.rotation = degrees - (p ? p->rotation() : 0.0f);
  runtime_->impl_->entities.mark_moved(*this);
}

void entity::set_local_position(vec2 p) {
  def_.position = p;
  runtime_->impl_->entities.mark_moved(*this);
}

void entity::set_text(const std::string& text) {
  if (def_.label) def_.label->text = text;
}

// The sprite comes first when both parts exist; set_color follows the same order and leaves the
// shape unchanged.
rgba entity::color() const {
  if (def_.sprite) return def_.sprite->color;
  if (def_.shape) return def_.shape->color;
  return {};
}

void entity::set_color(rgba c) {
  if (def_.sprite)
    def_.sprite->color = c;
  else if (def_.shape)
    def_.shape->color = c;
}

// Reads zero when there is no physics world, no body definition or no body id yet.
vec2 entity::velocity() const {
  physics_world* w = runtime_->physics();
  if (!w || !def_.body || physics_body_ < 0) return {};
  return w->velocity(physics_body_);
}

void entity::set_velocity(vec2 v) {
  physics_world* w = runtime_->physics();
  if (w && def_.body && physics_body_ >= 0) w->set_velocity(physics_body_, v);
}

void entity::add_force(vec2 f) {
  physics_world* w = runtime_->physics();
  if (w && def_.body && physics_body_ >= 0) w->add_force(physics_body_, f);
}

void entity::sleep() {
  if (!def_.body || physics_body_ < 0) return;
  if (physics_world* w = runtime_->impl_->physics.world()) w->sleep(physics_body_);
}

void entity::remove(float delay) { runtime_->remove(*this, delay); }

game_context& entity::rt() const { return *runtime_; }

}  // namespace engine
