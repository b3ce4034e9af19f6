// Entities and removal: slots and generations, the hierarchy and its
// transforms, waking, and removal after the phase that asked for it.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/runtime/runtime_impl.h"

namespace engine {

// Takes the most recently freed slot, or grows the table by one. The entity is not woken here:
// was_active_ stays false until refresh_active sees it active and runs its hooks.
entity* runtime::impl::entity_room::create(runtime& rt, entity* parent) {
  std::uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slot& s = slots_[index];
  s.e = std::make_unique<entity>();
  s.owns_body = false;
  s.moved = false;
  s.slept = false;
  s.blend = false;  // a new entity is drawn where it is, not where a slot's last one went
  s.drawn_from = {};
  entity* e = s.e.get();
  e->runtime_ = &rt;
  // The slot keeps its generation when reused: if slot 3 was freed at generation 1, its next
  // entity gets {3, 2}, and an old {3, 1} finds nothing.
  e->handle_ = {index, s.generation};
  e->order_ = next_order_++;
  if (parent) {
    e->parent_ = parent->handle_;
    parent->children_.push_back(e->handle_);
  }
  order.push_back(e);
  // A new roster number makes the answers kept by first_component out of date.
  ++roster;
  return e;
}

// Generation 0 marks an empty handle. A handle to a removed entity fails because release() raised
// the slot's generation.
entity* runtime::impl::entity_room::find(entity_handle h) const {
  if (h.generation == 0 || h.index >= slots_.size()) return nullptr;
  const slot& s = slots_[h.index];
  return s.generation == h.generation ? s.e.get() : nullptr;
}

// Recurses up to the root, then applies scale, rotation and offset in that order. With a parent at
// (10, 5), scale 2 and no rotation, a child at local (3, 1) is scaled to (6, 2) and lands at (16,
// 7).
world_transform runtime::impl::transform_of(const entity& e) {
  world_transform local{e.def_.position, e.def_.rotation, e.def_.scale};
  if (e.parent_.generation == 0) return local;  // a root: most entities, asked most often
  entity* p = e.parent();
  if (!p) return local;
  world_transform pw = transform_of(*p);
  world_transform w;
  w.position =
      rotate({e.def_.position.x * pw.scale.x, e.def_.position.y * pw.scale.y}, pw.rotation);
  w.position = {w.position.x + pw.position.x, w.position.y + pw.position.y};
  w.rotation = pw.rotation + e.def_.rotation;
  w.scale = {pw.scale.x * e.def_.scale.x, pw.scale.y * e.def_.scale.y};
  return w;
}

// Undoes transform_of in reverse order: offset, rotation, scale. Under a parent at (10, 5) with
// scale 2, world (16, 7) becomes (6, 2) and then local (3, 1). An axis with zero parent scale
// cannot be inverted and gets 0. With `moved` false the entity is not queued for take_moved.
void runtime::impl::entity_room::set_world(entity& e, vec2 world, bool moved) {
  entity* p = e.parent();
  if (!p) {
    e.def_.position = world;
  } else {
    world_transform pw = transform_of(*p);
    vec2 d = rotate({world.x - pw.position.x, world.y - pw.position.y}, -pw.rotation);
    e.def_.position = {pw.scale.x != 0.0f ? d.x / pw.scale.x : 0.0f,
                       pw.scale.y != 0.0f ? d.y / pw.scale.y : 0.0f};
  }
  if (moved) mark_moved(e);
}

void runtime::impl::entity_room::mark_moved(entity& e) {
  // Game code moves some entities every frame: no list of the subtree is made.
  slot& s = slot_of(e);
  // The flag keeps an entity in the list once, however often it moves before take_moved. The walk
  // below still goes on, so a child attached since the last mark is included.
  if (!s.moved) moved_.push_back(e.handle_);
  s.moved = true;
  s.blend = false;  // a move by game code is drawn where it puts the entity
  for (entity_handle h : e.children_)
    if (entity* c = find(h)) mark_moved(*c);
}

// Hands over the entities moved since the last call and resets their flags, so that the next move
// lists them again. Handles of entities removed in between are dropped.
std::vector<entity*>& runtime::impl::entity_room::take_moved(std::vector<entity*>& out) {
  out.clear();
  for (entity_handle h : moved_)
    if (entity* e = find(h); e && slot_of(*e).moved) {
      slot_of(*e).moved = false;
      out.push_back(e);
    }
  moved_.clear();
  // Sorting by order_ makes the result independent of the order in which game code moved them.
  std::sort(out.begin(), out.end(),
            [](const entity* a, const entity* b) { return a->order_ < b->order_; });
  return out;
}

// Appends to `out` without clearing it, each parent before its children.
void runtime::impl::entity_room::subtree(entity& root, std::vector<entity*>& out) const {
  out.push_back(&root);
  for (entity_handle h : root.children_)
    if (entity* c = find(h)) subtree(*c, out);
}

void runtime::impl::entity_room::release(const std::vector<entity*>& all,
                                         const std::unordered_set<const entity*>& going) {
  // The scene order drops these pointers before the entities behind them are freed.
  std::erase_if(order, [&](entity* e) { return going.count(e) > 0; });
  for (entity* e : all) {
    slot& s = slot_of(*e);
    // Copied first, because the handle dies with the entity in the reset below.
    std::uint32_t index = e->handle_.index;
    s.e.reset();
    s.owns_body = false;
    s.moved = false;
    // Raising the generation cuts off every old handle to this slot. A wrap to 0 moves on to 1,
    // since find() reads 0 as empty.
    if (++s.generation == 0) s.generation = 1;
    free_slots_.push_back(index);
  }
}

// With the id back at -1, the velocity, force and sleep calls of an entity do nothing until it is
// given a new body.
void runtime::impl::entity_room::forget_bodies() {
  for (auto& s : slots_)
    if (s.e) {
      s.e->physics_body_ = -1;
      s.owns_body = false;
    }
}

std::vector<entity_handle> runtime::impl::entity_room::take_removals() {
  std::vector<entity_handle> now;
  // The swap leaves the pending list empty, so removals asked for while this batch is processed
  // cannot disturb the loop over it.
  now.swap(pending_removal_);
  return now;
}

// Drops requests already met, such as one for a child that went with its parent.
void runtime::impl::entity_room::forget_gone_removals() {
  std::erase_if(pending_removal_, [&](entity_handle h) { return !find(h); });
}

// Compares each entity of the subtree with the state last seen, so only real changes act: a child
// hidden by its own flag stays untouched when its parent is shown.
void runtime::impl::refresh_active(runtime& rt, entity& root) {
  impl& m = *rt.impl_;
  std::vector<entity*> all;
  m.entities.subtree(root, all);
  for (entity* e : all) {
    if (!rt.find(e->handle_)) continue;  // gone meanwhile
    bool now_active = e->active();
    if (now_active == e->was_active_) continue;
    // Stored before the hooks run, so a nested refresh from a hook does not handle the same change
    // twice.
    e->was_active_ = now_active;
    m.schedule.structure_changed();
    slot& s = m.entities.slot_of(*e);
    m.physics.enable(*e, s.owns_body, now_active);
    if (now_active) s.opened_at = m.inputs.real_now();
    if (now_active) wake(rt, *e);
  }
}

// An entity just became active: its components wake (once) and are enabled.
void runtime::impl::wake(runtime& rt, entity& e) {
  // Goes by index because awake() may add components and make the vector grow.
  for (std::size_t i = 0; i < e.components_.size(); ++i) {
    component* c = e.components_[i].get();
    if (!c->alive_) continue;
    if (!c->awoken_) {
      // Set before the call, so that waking this entity again from inside awake() does not run it
      // twice.
      c->awoken_ = true;
      rt.impl_->schedule.woke(e.handle_, i);
      c->awake();
    }
    // Checked again for each component, since a hook may just have hidden the entity.
    if (e.active()) c->on_enable();
  }
}

// Marks the whole subtree before any on_remove runs, so a hook that removes one of these entities
// again has no effect. Components that never woke get no on_remove.
void runtime::impl::destroy_tree(runtime& rt, entity& root) {
  impl& m = *rt.impl_;
  std::vector<entity*> all;
  m.entities.subtree(root, all);
  for (entity* e : all) e->removing_ = true;
  m.schedule.structure_changed();
  ++m.entities.roster;
  for (entity* e : all)
    for (auto& c : e->components_)
      if (c->alive_) {
        c->alive_ = false;
        if (c->awoken_) c->on_remove();
      }
  std::unordered_set<const entity*> going(all.begin(), all.end());
  m.physics.take_out(m.entities, all, going);
  // Only the root needs unlinking; the other parents in the subtree go too.
  if (entity* p = root.parent(); p && !going.count(p)) std::erase(p->children_, root.handle_);
  m.entities.release(all, going);
  // What the removed entities owned elsewhere goes with them.
  m.schedule.forget_gone(rt);
  // Must follow release(), because a request counts as gone only once its handle no longer
  // resolves.
  m.entities.forget_gone_removals();
}

// Removal takes effect here, after the callbacks of a phase.
void runtime::impl::flush_removals(runtime& rt) {
  impl& m = *rt.impl_;
  ++m.phase_depth;  // removals asked for by on_remove join this loop
  // Each round may queue more through on_remove. The limit of 64 rounds stops hooks that keep
  // asking forever; what is left stays pending.
  for (int guard = 0; guard < 64 && m.entities.removals_pending(); ++guard)
    for (entity_handle h : m.entities.take_removals())
      if (entity* e = rt.find(h)) destroy_tree(rt, *e);
  --m.phase_depth;
}

entity* runtime::find(entity_handle h) const { return impl_->entities.find(h); }

entity* runtime::find_by_name(const std::string& name) const {
  for (entity* e : impl_->entities.order)
    if (!e->removing_ && e->def_.name == name) return e;
  return nullptr;
}

// Game code asks this every frame (often for a class the scene lacks), so
// the answer is kept until an entity is made or removed.
component* runtime::first_component(const std::string& class_name) const {
  auto& room = impl_->entities;
  auto [it, fresh] =
      room.firsts.try_emplace(class_name, impl::entity_room::first_of{room.roster, nullptr});
  // A fresh entry already carries the current roster but has not been searched for, hence the test
  // of `fresh`. A null answer is kept as well.
  if (!fresh && it->second.roster == room.roster) return it->second.found;
  component* found = nullptr;
  for (entity* e : room.order) {
    if (e->removing_) continue;
    for (auto& c : e->components_)
      if (c->alive_ && c->class_name() == class_name) {
        found = c.get();
        break;
      }
    if (found) break;
  }
  it->second = {room.roster, found};
  return found;
}

// A class listed under one name (as most are) shares that name's kept answer.
component* runtime::first_of(std::type_index type) const {
  const std::vector<std::string>* names = classes_.names_of(type);
  if (!names) return nullptr;
  if (names->size() == 1) return first_component(names->front());
  // With several names, the kept answers cannot tell which component comes first in the scene, so
  // the entities are scanned by type.
  for (entity* e : impl_->entities.order) {
    if (e->removing_) continue;
    for (auto& c : e->components_)
      if (c->alive_ && c->info().type == type) return c.get();
  }
  return nullptr;
}

// Returns a copy, so making or removing entities does not disturb a caller's loop.
std::vector<entity*> runtime::entities_in_order() const { return impl_->entities.order; }

void runtime::keep_across_loads(entity& e) {
  e.survives_loads_ = true;
  if (entity* p = e.parent()) {
    // Read while the parent link still exists; written back as the local transform, it keeps the
    // entity in place once it is a root.
    world_transform w = impl::transform_of(e);
    std::erase(p->children_, e.handle_);
    e.parent_ = {};
    e.def_.position = w.position;
    e.def_.rotation = w.rotation;
    e.def_.scale = w.scale;
  }
}

void runtime::remove(entity& e, float delay) {
  if (e.removing_ || !find(e.handle_)) return;
  if (delay > 0.0f) {
    // Only the handle is queued: at time 12 with a delay of 3 it falls due at 15, and until then
    // the entity is not marked as removing.
    impl_->schedule.queue_removal(e.handle_, now_ + delay);
    return;
  }
  std::vector<entity*> all;
  impl_->entities.subtree(e, all);
  for (entity* x : all) x->removing_ = true;
  ++impl_->entities.roster;
  impl_->entities.ask_removal(e.handle_);
  // Outside any phase the removal happens at once, and `e` is gone on return. Inside one, the
  // entity stays allocated until the flush.
  if (impl_->phase_depth == 0) impl::flush_removals(*this);
}

}  // namespace engine
