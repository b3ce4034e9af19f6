// Physics glue: bodies and colliders for entities, the world stepped with
// entities and bodies following each other, contacts delivered.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/runtime/runtime_impl.h"

namespace engine {

physics_world* runtime::physics() { return impl_->physics.world(); }

void runtime::impl::physics_room::attach(runtime& rt, const std::vector<entity*>& made) {
  if (!world_) return;
  impl& m = *rt.impl_;
  physics_world& w = *world_;
  for (entity* e : made) {
    if (!e->def_.body || e->physics_body_ >= 0) continue;
    world_transform t = transform_of(*e);
    e->physics_body_ = w.create_body(e->handle_, *e->def_.body, t.position, t.rotation);
    m.entities.slot_of(*e).owns_body = true;
    if (e->def_.body->type != body_def::kind::static_body) restless_.push_back(e->handle_);
  }
  for (entity* e : made) {
    if (e->def_.colliders.empty()) continue;
    entity* holder = e;
    while (holder && !m.entities.slot_of(*holder).owns_body) holder = holder->parent();
    if (!holder) {
      // Colliders with no body above them stand on a static body of their own.
      body_def def;
      def.type = body_def::kind::static_body;
      world_transform t = transform_of(*e);
      e->physics_body_ = w.create_body(e->handle_, def, t.position, t.rotation);
      m.entities.slot_of(*e).owns_body = true;
      holder = e;
    }
    world_transform te = transform_of(*e), th = transform_of(*holder);
    vec2 offset =
        rotate({te.position.x - th.position.x, te.position.y - th.position.y}, -th.rotation);
    for (collider_def c : e->def_.colliders) {
      float sx = std::fabs(te.scale.x), sy = std::fabs(te.scale.y);
      if (c.form == collider_def::kind::box)
        c.size = {c.size.x * sx, c.size.y * sy};
      else
        c.size.x = c.size.y = c.size.x * std::max(sx, sy);
      c.offset = {c.offset.x * sx, c.offset.y * sy};
      w.add_collider(holder->physics_body_, e->handle_, c, offset);
    }
    if (holder != e) e->physics_body_ = holder->physics_body_;
  }
  for (entity* e : made)
    if (!e->active()) enable(*e, m.entities.slot_of(*e).owns_body, false);
}

void runtime::impl::physics_room::enable(const entity& e, bool owns_body, bool on) {
  if (!world_ || e.physics_body_ < 0) return;
  if (owns_body)
    world_->set_body_enabled(e.physics_body_, on);
  else
    world_->set_colliders_enabled(e.physics_body_, e.handle_, on);
}

void runtime::impl::physics_room::take_out(const entity_room& entities,
                                           const std::vector<entity*>& all,
                                           const std::unordered_set<const entity*>& going) {
  if (!world_) return;
  for (entity* e : all) {
    if (e->physics_body_ < 0) continue;
    if (entities.slot_of(*e).owns_body) {
      world_->destroy_body(e->physics_body_);
      continue;
    }
    // Colliders on a body that stays: take them out of the world.
    entity* holder = e->parent();
    while (holder && !entities.slot_of(*holder).owns_body) holder = holder->parent();
    if (holder && !going.count(holder))
      world_->set_colliders_enabled(e->physics_body_, e->handle_, false);
  }
}

void runtime::contact(entity& a, entity& b, bool trigger) {
  impl::callback_scope scope(*this);
  impl::physics_room::deliver(*this, a.handle_, b.handle_, trigger);
}

void runtime::impl::physics_room::deliver(runtime& rt, entity_handle ha, entity_handle hb,
                                          bool trigger) {
  auto side = [&](entity_handle self, entity_handle other) {
    entity* s = rt.find(self);
    entity* o = rt.find(other);
    if (!s || !o || !s->active()) return;
    for (std::size_t i = 0; i < s->components_.size(); ++i) {
      s = rt.find(self);
      o = rt.find(other);
      if (!s || !o || !s->active()) return;
      component* c = s->components_[i].get();
      if (!c->alive_ || !c->awoken_) continue;
      if (trigger)
        c->on_trigger(*o);
      else
        c->on_collision(*o);
    }
  };
  entity* a = rt.find(ha);
  entity* b = rt.find(hb);
  if (!a || !b || !a->active() || !b->active()) return;
  side(ha, hb);
  side(hb, ha);
}

void runtime::impl::physics_room::step(runtime& rt) {
  impl& m = *rt.impl_;
  if (world_) {
    physics_world& w = *world_;
    // Game code moved these entities: their bodies follow before the step,
    // in scene order as ever.
    std::vector<entity*>& moved = m.entities.take_moved(scratch_);
    for (entity* e : moved) {
      if (e->physics_body_ >= 0 && m.entities.slot_of(*e).owns_body) {
        world_transform t = transform_of(*e);
        w.set_transform(e->physics_body_, t.position, t.rotation);
      }
    }
    std::vector<contact_event> contacts;
    w.step(static_cast<float>(fixed_step), contacts);
    // Entities follow their bodies. Only a body awake now, or one not yet
    // seen asleep two steps running, can have anything to pass on: the rest
    // are left alone without being looked at.
    std::vector<entity*>& follow = scratch_;
    follow.clear();
    for (entity_handle h : restless_)
      if (entity* e = m.entities.find(h)) follow.push_back(e);
    awake_.clear();
    w.awake_owners(awake_);
    for (entity_handle h : awake_)
      if (entity* e = m.entities.find(h); e && m.entities.slot_of(*e).slept) follow.push_back(e);
    std::sort(follow.begin(), follow.end(),
              [](const entity* a, const entity* b) { return a->order_ < b->order_; });
    follow.erase(std::unique(follow.begin(), follow.end()), follow.end());
    restless_.clear();
    for (entity* e : follow) {
      if (!e->def_.body || e->physics_body_ < 0 || !m.entities.slot_of(*e).owns_body) continue;
      if (e->def_.body->type == body_def::kind::static_body) continue;
      if (!e->active()) {
        restless_.push_back(e->handle_);  // looked at again once shown
        continue;
      }
      // A body asleep before and after the step did not move in it (one woken
      // has to rest half a second before it can fall asleep again).
      slot& s = m.entities.slot_of(*e);
      const bool slept_before = s.slept;
      s.slept = !w.awake(e->physics_body_);
      if (s.slept && slept_before) {
        s.blend = false;
        continue;
      }
      restless_.push_back(e->handle_);
      s.drawn_from = transform_of(*e).position;
      s.blend = true;
      m.entities.set_world(*e, w.position(e->physics_body_), false);
      entity* p = e->parent();
      e->def_.rotation = w.rotation(e->physics_body_) - (p ? transform_of(*p).rotation : 0.0f);
    }
    // Entities removed before the step take no part; one removed by an
    // earlier contact of this batch still gets the later callbacks.
    std::vector<bool> skip(contacts.size());
    for (std::size_t i = 0; i < contacts.size(); ++i) {
      entity* a = rt.find(contacts[i].a);
      entity* b = rt.find(contacts[i].b);
      skip[i] = !a || !b || a->removing_ || b->removing_;
    }
    for (std::size_t i = 0; i < contacts.size(); ++i)
      if (!skip[i]) deliver(rt, contacts[i].a, contacts[i].b, contacts[i].trigger);
  }
}

}  // namespace engine
