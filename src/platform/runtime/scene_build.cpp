// Scene building and swap: entities from blueprints, settings and references
// applied, the scene replaced between frames, templates spawned.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/runtime/runtime_impl.h"

namespace engine {

std::shared_ptr<const blueprint_entity> runtime::impl::scene_room::template_named(
    const std::string& name) const {
  return templates_.find(name);
}

// The name is what marks a load as waiting, since take_load looks at pending_load_ alone; the
// blueprint only tells it that the scene is already built.
void runtime::impl::scene_room::hold_load(const std::string& name,
                                          std::shared_ptr<scene_blueprint> bp) {
  pending_blueprint_ = std::move(bp);
  pending_load_ = name;
}

void runtime::impl::scene_room::forget_load() {
  pending_load_.reset();
  pending_blueprint_.reset();
}

// Clears the waiting load before the caller acts on it, so one asked for while the taken one is
// put in place is not lost. `bp` comes back null when the load was asked for by name.
bool runtime::impl::scene_room::take_load(std::string& name, std::shared_ptr<scene_blueprint>& bp) {
  if (!pending_load_) return false;
  name = *pending_load_;
  bp = std::move(pending_blueprint_);
  pending_load_.reset();
  return true;
}

// Goes depth first, a parent before its children, and keeps `made` and `from` in step: made[i] was
// built from *from[i]. Components are added in blueprint order too, which is how apply_settings
// matches them by index. `from` points into `bp`, so the blueprint must outlive both lists.
entity* runtime::impl::build(runtime& rt, const blueprint_entity& bp, entity* parent,
                             std::vector<entity*>& made,
                             std::vector<const blueprint_entity*>& from) {
  entity* e = rt.impl_->entities.create(rt, parent);
  e->def_ = bp.def;
  for (const auto& bc : bp.components) {
    auto c = bc.cls->make();
    c->owner_ = e;
    c->runtime_ = &rt;
    c->info_ = bc.cls;
    c->start_ticket_ = rt.impl_->schedule.next_ticket();
    e->components_.push_back(std::move(c));
  }
  made.push_back(e);
  from.push_back(&bp);
  for (const auto& ch : bp.children) build(rt, ch, e, made, from);
  return e;
}

// A second pass over what build made, because a reference may point to an entity built later than
// its owner. In a scene a path starts with the root's place, so {2, 0} is the first child of the
// third root; in a template it starts below the single root, so {} is the root itself and {0} its
// first child.
void runtime::impl::apply_settings(runtime& rt, const std::vector<entity*>& made,
                                   const std::vector<const blueprint_entity*>& from,
                                   const std::vector<entity*>& roots, bool template_unit) {
  auto target = [&](const std::vector<int>& path) -> entity_handle {
    entity* e = template_unit ? (roots.empty() ? nullptr : roots[0]) : nullptr;
    std::size_t i = 0;
    if (!template_unit) {
      if (path.empty() || path[0] < 0 || static_cast<std::size_t>(path[0]) >= roots.size())
        return {};
      e = roots[static_cast<std::size_t>(path[0])];
      i = 1;
    }
    // Each step is a place among the children as built, so this has to run before game code can
    // rearrange or remove any. A place out of range ends the walk with an empty handle.
    for (; e && i < path.size(); ++i) {
      auto k = static_cast<std::size_t>(path[i]);
      e = k < e->children_.size() ? rt.find(e->children_[k]) : nullptr;
    }
    return e ? e->handle_ : entity_handle{};
  };
  for (std::size_t i = 0; i < made.size(); ++i) {
    const blueprint_entity& bp = *from[i];
    for (std::size_t k = 0; k < bp.components.size(); ++k) {
      component* c = made[i]->components_[k].get();
      for (const auto& [f, v] : bp.components[k].values) f->set(c, v);
      for (const auto& [f, path] : bp.components[k].refs) f->set(c, value{target(path)});
    }
  }
}

// The scope keeps phase_depth above zero throughout, so a load asked for by code that runs in here
// is held by place_scene instead of starting a second swap inside this one.
void runtime::impl::swap_scene(runtime& rt, const std::string& name, scene_blueprint& bp) {
  impl& m = *rt.impl_;
  callback_scope scope(rt);
  // The phase lists hold plain component pointers, so they must be gathered again once the old
  // entities go.
  m.schedule.structure_changed();
  // This load replaces any asked for earlier; one asked for during it waits for the next frame's
  // end.
  m.scenes.forget_load();
  m.entities.forget_removals();
  rt.clock_held_ = false;  // what held the clock goes with its scene
  // Every entity of the old scene goes, except those kept across loads.
  for (int guard = 0; guard < 64; ++guard) {
    // Only roots are listed, as destroy_tree takes what hangs below them; a child marked to
    // survive still goes with a root that is not. Entities that appear during the destroying are
    // caught by the next round, and the round limit keeps this from running forever.
    std::vector<entity_handle> going;
    for (entity* e : m.entities.order)
      if (e->parent_.empty() && !e->survives_loads_) going.push_back(e->handle_);
    if (going.empty()) break;
    for (entity_handle h : going)
      if (entity* e = rt.find(h)) destroy_tree(rt, *e);
  }
  m.entities.forget_removals();
  m.physics.close();
  // The slots must drop their bodies after the old world closes and before attach runs, because
  // the kept entities get new bodies in the new world.
  m.entities.forget_bodies();
  m.scenes.set_current(name, bp.settings);
  m.scenes.use_templates(bp.templates);
  m.physics.open(bp.settings.physics_scale, bp.settings.gravity);
  std::vector<entity*> kept(m.entities.order.begin(), m.entities.order.end());
  m.physics.attach(rt, kept);

  std::vector<entity*> made, roots;
  std::vector<const blueprint_entity*> from;
  for (const auto& e : bp.entities) roots.push_back(build(rt, e, nullptr, made, from));
  apply_settings(rt, made, from, roots, false);
  m.physics.attach(rt, made);
  for (entity* e : made)
    if (e->def_.button) input_room::resolve_button(rt, *e);
  // Waking runs game code that may remove entities made here, so they are held by handle and
  // looked up again at their turn.
  std::vector<entity_handle> handles;
  for (entity* e : made) handles.push_back(e->handle_);
  for (entity_handle h : handles)
    if (entity* e = rt.find(h)) {
      // One entity at a time: refresh_active would otherwise visit children twice.
      if (e->active() == e->was_active_) continue;
      bool a = e->active();
      // Recorded before waking, so that code run by wake finds this entity already up to date and
      // does not wake it twice.
      e->was_active_ = a;
      m.schedule.structure_changed();
      if (a) wake(rt, *e);
    }
}

entity* runtime::spawn(const template_ref& t, vec2 position, float rotation) {
  if (t.empty()) return nullptr;
  std::shared_ptr<const blueprint_entity> bp =
      impl_->scenes.template_named(t.name);  // kept alive while building
  if (!bp) {
    log("spawn: no template named \"" + t.name + "\"");
    return nullptr;
  }
  impl::callback_scope scope(*this);
  std::vector<entity*> made;
  std::vector<const blueprint_entity*> from;
  entity* root = impl::build(*this, *bp, nullptr, made, from);
  // Name, position and rotation go in before attach, so a body is made where the caller wants it
  // and not where the template stood. A template "Rock" gives an entity "Rock(Clone)".
  root->def_.name = bp->def.name + "(Clone)";
  root->def_.position = position;
  root->def_.rotation = rotation;
  impl::apply_settings(*this, made, from, {root}, true);
  impl_->physics.attach(*this, made);
  for (entity* e : made)
    if (e->def_.button) impl::input_room::resolve_button(*this, *e);
  entity_handle h = root->handle_;
  // Created and enabled at once; they start at the next start phase.
  impl::refresh_active(*this, *root);
  return find(h);
}

void runtime::impl::place_scene(runtime& rt, const std::string& name,
                                std::shared_ptr<scene_blueprint> bp) {
  impl& m = *rt.impl_;
  if (m.phase_depth > 0) {
    // Never replace the scene under running callbacks: at the end of the frame.
    m.scenes.hold_load(name, std::move(bp));
    return;
  }
  swap_scene(rt, name, *bp);
}

// Scenes by name are read and built by the library alone.
bool runtime::load_scene_now(const std::string& name, std::vector<load_error>& errors) {
  auto bp = std::make_shared<scene_blueprint>();
  if (!impl_->scenes.library().load(name, *bp, errors)) return false;
  // True means the scene was read and built without errors. When callbacks are running it is only
  // held here, and the old scene stays until the frame ends.
  impl::place_scene(*this, name, std::move(bp));
  return true;
}

bool runtime::load_scene_json(const std::string& name, const std::string& json,
                              std::vector<load_error>& errors) {
  auto bp = std::make_shared<scene_blueprint>();
  if (!impl_->scenes.library().scene(name, json, *bp, errors)) return false;
  impl::place_scene(*this, name, std::move(bp));
  return true;
}

const std::string& runtime::scene_name() const { return impl_->scenes.name(); }
const scene_settings& runtime::scene() const { return impl_->scenes.settings(); }
const engine::camera& runtime::camera() const { return impl_->scenes.settings().camera; }
engine::camera& runtime::camera() { return impl_->scenes.settings().camera; }

bool runtime::check_all(std::vector<load_error>& errors) {
  return impl_->scenes.library().check_all(errors);
}

std::vector<std::string> runtime::scene_names() const {
  return impl_->scenes.library().scene_names();
}

void runtime::prepare_scenes() { impl_->scenes.library().prepare(); }

// Must run with phase_depth at zero, or load_scene_now would only hold the scene again.
void runtime::impl::load_pending(runtime& rt) {
  std::string name;
  std::shared_ptr<scene_blueprint> bp;
  if (!rt.impl_->scenes.take_load(name, bp)) return;
  if (bp) {
    swap_scene(rt, name, *bp);
    return;
  }
  // A load by name is read only now. If that fails, nothing has been torn down: the current scene
  // stays in place and the errors go to the log.
  std::vector<load_error> errors;
  if (!rt.load_scene_now(name, errors))
    for (const auto& e : errors) rt.log(e.text());
}

}  // namespace engine
