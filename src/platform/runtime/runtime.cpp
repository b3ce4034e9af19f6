// The runtime: entity slots and hierarchy, the lifecycle, the frame loop,
// the game clock, calls and routines, removal, spawning and scene loading.
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/runtime/runtime_impl.h"
#include "platform/runtime/scene_loader.h"

namespace engine {

namespace {

constexpr double step_seconds = 0.02;
// Float error allowed when a step or call falls due (delays come as floats).
constexpr double clock_slack = 1e-6;
constexpr std::size_t kept_log_lines = 2000;

vec2 rotate(vec2 v, float degrees) {
  float r = degrees * 3.14159265358979f / 180.0f;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool split_binding(const std::string& b, std::string& cls, std::string& op) {
  auto dot = b.find('.');
  if (dot == std::string::npos) return false;
  cls = b.substr(0, dot);
  op = b.substr(dot + 1);
  return true;
}

}  // namespace

// ------------------------------------------------------------ entities

entity* runtime::impl::create(runtime& rt, entity* parent) {
  impl& m = *rt.impl_;
  std::uint32_t index;
  if (!m.free_slots.empty()) {
    index = m.free_slots.back();
    m.free_slots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(m.slots.size());
    m.slots.emplace_back();
  }
  slot& s = m.slots[index];
  s.e = std::make_unique<entity>();
  s.owns_body = false;
  s.moved = false;
  s.slept = false;
  entity* e = s.e.get();
  e->runtime_ = &rt;
  e->handle_ = {index, s.generation};
  e->order_ = m.next_order++;
  if (parent) {
    e->parent_ = parent->handle_;
    parent->children_.push_back(e->handle_);
  }
  m.order.push_back(e);
  return e;
}

world_transform runtime::impl::transform_of(const entity& e) {
  world_transform local{e.def_.position, e.def_.rotation, e.def_.scale};
  entity* p = e.parent();
  if (!p) return local;
  world_transform pw = transform_of(*p);
  world_transform w;
  w.position = rotate({e.def_.position.x * pw.scale.x, e.def_.position.y * pw.scale.y}, pw.rotation);
  w.position = {w.position.x + pw.position.x, w.position.y + pw.position.y};
  w.rotation = pw.rotation + e.def_.rotation;
  w.scale = {pw.scale.x * e.def_.scale.x, pw.scale.y * e.def_.scale.y};
  return w;
}

void runtime::impl::set_world(runtime& rt, entity& e, vec2 world, bool moved) {
  entity* p = e.parent();
  if (!p) {
    e.def_.position = world;
  } else {
    world_transform pw = transform_of(*p);
    vec2 d = rotate({world.x - pw.position.x, world.y - pw.position.y}, -pw.rotation);
    e.def_.position = {pw.scale.x != 0.0f ? d.x / pw.scale.x : 0.0f, pw.scale.y != 0.0f ? d.y / pw.scale.y : 0.0f};
  }
  if (moved) mark_moved(rt, e);
}

void runtime::impl::mark_moved(runtime& rt, entity& e) {
  std::vector<entity*> all;
  subtree(rt, e, all);
  for (entity* x : all) rt.impl_->slot_of(*x).moved = true;
}

void runtime::impl::subtree(const runtime& rt, entity& root, std::vector<entity*>& out) {
  out.push_back(&root);
  for (entity_handle h : root.children_)
    if (entity* c = rt.find(h)) subtree(rt, *c, out);
}

void runtime::impl::refresh_active(runtime& rt, entity& root) {
  std::vector<entity*> all;
  subtree(rt, root, all);
  for (entity* e : all) {
    if (!rt.find(e->handle_)) continue;  // gone meanwhile
    bool now_active = e->active();
    if (now_active == e->was_active_) continue;
    e->was_active_ = now_active;
    ++rt.impl_->structure;
    slot& s = rt.impl_->slot_of(*e);
    if (rt.physics_ && e->physics_body_ >= 0) {
      if (s.owns_body) rt.physics_->set_body_enabled(e->physics_body_, now_active);
      else rt.physics_->set_colliders_enabled(e->physics_body_, e->handle_, now_active);
    }
    if (now_active) wake(rt, *e);
  }
}

// An entity just became active: its components wake (once) and are enabled.
void runtime::impl::wake(runtime& rt, entity& e) {
  for (std::size_t i = 0; i < e.components_.size(); ++i) {
    component* c = e.components_[i].get();
    if (!c->alive_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      rt.impl_->pending_starts.emplace_back(e.handle_, i);
      c->awake();
    }
    if (e.active()) c->on_enable();
  }
}

void runtime::impl::destroy_tree(runtime& rt, entity& root) {
  impl& m = *rt.impl_;
  std::vector<entity*> all;
  subtree(rt, root, all);
  for (entity* e : all) e->removing_ = true;
  ++m.structure;
  for (entity* e : all)
    for (auto& c : e->components_)
      if (c->alive_) {
        c->alive_ = false;
        if (c->awoken_) c->on_remove();
      }
  std::unordered_set<const entity*> going(all.begin(), all.end());
  if (rt.physics_) {
    for (entity* e : all) {
      if (e->physics_body_ < 0) continue;
      if (m.slot_of(*e).owns_body) {
        rt.physics_->destroy_body(e->physics_body_);
        continue;
      }
      // Colliders on a body that stays: take them out of the world.
      entity* holder = e->parent();
      while (holder && !m.slot_of(*holder).owns_body) holder = holder->parent();
      if (holder && !going.count(holder)) rt.physics_->set_colliders_enabled(e->physics_body_, e->handle_, false);
    }
  }
  if (entity* p = root.parent(); p && !going.count(p)) std::erase(p->children_, root.handle_);
  std::erase_if(m.order, [&](entity* e) { return going.count(e) > 0; });
  for (entity* e : all) {
    slot& s = m.slot_of(*e);
    std::uint32_t index = e->handle_.index;
    s.e.reset();
    s.owns_body = false;
    s.moved = false;
    if (++s.generation == 0) s.generation = 1;
    m.free_slots.push_back(index);
  }
  drop_orphans(rt);
}

void runtime::impl::drop_orphans(runtime& rt) {
  impl& m = *rt.impl_;
  std::erase_if(m.calls, [&](const call& c) { return !rt.find(c.owner); });
  std::erase_if(m.routines, [&](const running& r) { return !rt.find(r.owner); });
  std::erase_if(m.pending_removal, [&](entity_handle h) { return !rt.find(h); });
}

// Removal takes effect here, after the callbacks of a phase.
void runtime::impl::flush_removals(runtime& rt) {
  impl& m = *rt.impl_;
  ++m.phase_depth;  // removals asked for by on_remove join this loop
  for (int guard = 0; guard < 64 && !m.pending_removal.empty(); ++guard) {
    std::vector<entity_handle> now;
    now.swap(m.pending_removal);
    for (entity_handle h : now)
      if (entity* e = rt.find(h)) destroy_tree(rt, *e);
  }
  --m.phase_depth;
}

// ------------------------------------------------------------ building

entity* runtime::impl::build(runtime& rt, const blueprint_entity& bp, entity* parent, std::vector<entity*>& made,
                             std::vector<const blueprint_entity*>& from) {
  entity* e = create(rt, parent);
  e->def_ = bp.def;
  for (const auto& bc : bp.components) {
    auto c = bc.cls->make();
    c->owner_ = e;
    c->runtime_ = &rt;
    c->info_ = bc.cls;
    c->start_ticket_ = rt.impl_->next_ticket++;
    e->components_.push_back(std::move(c));
  }
  made.push_back(e);
  from.push_back(&bp);
  for (const auto& ch : bp.children) build(rt, ch, e, made, from);
  return e;
}

void runtime::impl::apply_settings(runtime& rt, const std::vector<entity*>& made,
                                   const std::vector<const blueprint_entity*>& from,
                                   const std::vector<entity*>& roots, bool template_unit) {
  auto target = [&](const std::vector<int>& path) -> entity_handle {
    entity* e = template_unit ? (roots.empty() ? nullptr : roots[0]) : nullptr;
    std::size_t i = 0;
    if (!template_unit) {
      if (path.empty() || path[0] < 0 || static_cast<std::size_t>(path[0]) >= roots.size()) return {};
      e = roots[static_cast<std::size_t>(path[0])];
      i = 1;
    }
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

void runtime::impl::attach_physics(runtime& rt, const std::vector<entity*>& made) {
  if (!rt.physics_) return;
  impl& m = *rt.impl_;
  physics_world& w = *rt.physics_;
  for (entity* e : made) {
    if (!e->def_.body || e->physics_body_ >= 0) continue;
    world_transform t = transform_of(*e);
    e->physics_body_ = w.create_body(e->handle_, *e->def_.body, t.position, t.rotation);
    m.slot_of(*e).owns_body = true;
  }
  for (entity* e : made) {
    if (e->def_.colliders.empty()) continue;
    entity* holder = e;
    while (holder && !m.slot_of(*holder).owns_body) holder = holder->parent();
    if (!holder) {
      // Colliders with no body above them stand on a static body of their own.
      body_def def;
      def.type = body_def::kind::static_body;
      world_transform t = transform_of(*e);
      e->physics_body_ = w.create_body(e->handle_, def, t.position, t.rotation);
      m.slot_of(*e).owns_body = true;
      holder = e;
    }
    world_transform te = transform_of(*e), th = transform_of(*holder);
    vec2 offset = rotate({te.position.x - th.position.x, te.position.y - th.position.y}, -th.rotation);
    for (collider_def c : e->def_.colliders) {
      float sx = std::fabs(te.scale.x), sy = std::fabs(te.scale.y);
      if (c.form == collider_def::kind::box) c.size = {c.size.x * sx, c.size.y * sy};
      else c.size.x = c.size.y = c.size.x * std::max(sx, sy);
      c.offset = {c.offset.x * sx, c.offset.y * sy};
      w.add_collider(holder->physics_body_, e->handle_, c, offset);
    }
    if (holder != e) e->physics_body_ = holder->physics_body_;
  }
  for (entity* e : made) {
    if (e->physics_body_ < 0 || e->active()) continue;
    if (m.slot_of(*e).owns_body) w.set_body_enabled(e->physics_body_, false);
    else w.set_colliders_enabled(e->physics_body_, e->handle_, false);
  }
}

void runtime::impl::swap_scene(runtime& rt, const std::string& name, scene_blueprint& bp) {
  impl& m = *rt.impl_;
  callback_scope scope(rt);
  ++m.structure;
  // This load replaces any asked for earlier; one asked for during it waits for the next frame's end.
  m.pending_load.reset();
  m.pending_blueprint.reset();
  m.pending_removal.clear();
  // Every entity of the old scene goes, except those kept across loads.
  for (int guard = 0; guard < 64; ++guard) {
    std::vector<entity_handle> going;
    for (entity* e : m.order)
      if (e->parent_.empty() && !e->survives_loads_) going.push_back(e->handle_);
    if (going.empty()) break;
    for (entity_handle h : going)
      if (entity* e = rt.find(h)) destroy_tree(rt, *e);
  }
  m.pending_removal.clear();
  rt.physics_.reset();
  for (auto& s : m.slots)
    if (s.e) {
      s.e->physics_body_ = -1;
      s.owns_body = false;
    }
  rt.settings_ = bp.settings;
  rt.scene_name_ = name;
  m.templates = bp.templates;
  rt.physics_ = make_physics_world(bp.settings.physics_scale, bp.settings.gravity);
  std::vector<entity*> kept(m.order.begin(), m.order.end());
  attach_physics(rt, kept);

  std::vector<entity*> made, roots;
  std::vector<const blueprint_entity*> from;
  for (const auto& e : bp.entities) roots.push_back(build(rt, e, nullptr, made, from));
  apply_settings(rt, made, from, roots, false);
  attach_physics(rt, made);
  std::vector<entity_handle> handles;
  for (entity* e : made) handles.push_back(e->handle_);
  for (entity_handle h : handles)
    if (entity* e = rt.find(h)) {
      // One entity at a time: refresh_active would otherwise visit children twice.
      if (e->active() == e->was_active_) continue;
      bool a = e->active();
      e->was_active_ = a;
      ++rt.impl_->structure;
      if (a) wake(rt, *e);
    }
}

// ------------------------------------------------------------ runtime

runtime::runtime(const registry& classes, runtime_options options)
    : impl_(std::make_unique<impl>(classes, options.assets_dir)),
      classes_(classes),
      options_(std::move(options)),
      store_(make_memory_store()),
      random_(options_.seed) {}

runtime::~runtime() {
  // Components of the scene see on_remove; kept entities go too at the end.
  for (int guard = 0; guard < 64 && !impl_->order.empty(); ++guard) {
    std::vector<entity_handle> roots;
    for (entity* e : impl_->order)
      if (e->parent_.empty()) roots.push_back(e->handle_);
    for (entity_handle h : roots)
      if (entity* e = find(h)) impl::destroy_tree(*this, *e);
  }
}

void runtime::log(const std::string& line) {
  if (log_sink_) log_sink_(line);
  auto& lines = impl_->log_lines;
  lines.push_back(line);
  if (lines.size() > kept_log_lines) lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - kept_log_lines));
}

std::vector<std::string> runtime::take_log() {
  std::vector<std::string> out;
  out.swap(impl_->log_lines);
  return out;
}

void runtime::load_scene(const std::string& name) { impl_->pending_load = name; }

entity* runtime::find(entity_handle h) const {
  if (h.generation == 0 || h.index >= impl_->slots.size()) return nullptr;
  const auto& s = impl_->slots[h.index];
  return s.generation == h.generation ? s.e.get() : nullptr;
}

entity* runtime::find_by_name(const std::string& name) const {
  for (entity* e : impl_->order)
    if (!e->removing_ && e->def_.name == name) return e;
  return nullptr;
}

component* runtime::first_component(const std::string& class_name) const {
  for (entity* e : impl_->order)
    if (!e->removing_)
      for (auto& c : e->components_)
        if (c->alive_ && c->class_name() == class_name) return c.get();
  return nullptr;
}

std::vector<entity*> runtime::entities_in_order() const { return impl_->order; }

entity* runtime::spawn(const template_ref& t, vec2 position, float rotation) {
  if (t.empty()) return nullptr;
  auto it = impl_->templates.find(t.name);
  if (it == impl_->templates.end()) {
    log("spawn: no template named \"" + t.name + "\"");
    return nullptr;
  }
  std::shared_ptr<const blueprint_entity> bp = it->second;  // kept alive while building
  impl::callback_scope scope(*this);
  std::vector<entity*> made;
  std::vector<const blueprint_entity*> from;
  entity* root = impl::build(*this, *bp, nullptr, made, from);
  root->def_.name = bp->def.name + "(Clone)";
  root->def_.position = position;
  root->def_.rotation = rotation;
  impl::apply_settings(*this, made, from, {root}, true);
  impl::attach_physics(*this, made);
  entity_handle h = root->handle_;
  // Created and enabled at once; they start at the next start phase.
  impl::refresh_active(*this, *root);
  return find(h);
}

void runtime::keep_across_loads(entity& e) {
  e.survives_loads_ = true;
  if (entity* p = e.parent()) {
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
    impl::call c;
    c.owner = e.handle_;
    c.due = now_ + delay;
    c.removal = true;
    c.seq = impl_->next_seq++;
    impl_->calls.push_back(std::move(c));
    return;
  }
  std::vector<entity*> all;
  impl::subtree(*this, e, all);
  for (entity* x : all) x->removing_ = true;
  impl_->pending_removal.push_back(e.handle_);
  if (impl_->phase_depth == 0) impl::flush_removals(*this);
}

void runtime::impl::queue_call(runtime& rt, const char* who, component& c, const std::string& op, float first,
                               std::optional<float> period) {
  if (!c.info().op(op)) {
    rt.log(std::string(who) + ": class " + c.class_name() + " has no operation \"" + op + "\"");
    return;
  }
  impl& m = *rt.impl_;
  call k;
  k.owner = c.owner().handle_;
  k.target = &c;
  k.op = op;
  k.due = rt.now_ + std::max(0.0f, first);
  if (period) {
    // A period of 0 would fall due forever within one frame.
    k.period = std::max(static_cast<double>(*period), 1e-3);
    k.repeating = true;
  }
  k.seq = m.next_seq++;
  m.calls.push_back(std::move(k));
}

void runtime::invoke(component& c, const std::string& op, float delay) {
  impl::queue_call(*this, "invoke", c, op, delay, std::nullopt);
}

void runtime::invoke_repeating(component& c, const std::string& op, float first, float period) {
  impl::queue_call(*this, "invoke_repeating", c, op, first, period);
}

void runtime::start_routine(component& c, std::unique_ptr<routine> r) {
  if (!r) return;
  impl::callback_scope scope(*this);
  entity_handle owner = c.owner().handle_;
  std::shared_ptr<async_op> wait = r->resume();
  if (!wait || !find(owner)) return;
  impl_->routines.push_back({owner, std::move(r), std::move(wait)});
}

void runtime::set_button_handler(entity& button_entity, component& target, const std::string& op) {
  button_entity.handler_op_ = op;
  button_entity.handler_entity_ = {};
  button_entity.handler_component_ = -1;
  if (op.empty()) return;
  entity& owner = target.owner();
  for (std::size_t i = 0; i < owner.components_.size(); ++i)
    if (owner.components_[i].get() == &target) {
      button_entity.handler_entity_ = owner.handle_;
      button_entity.handler_component_ = static_cast<int>(i);
    }
}

bool runtime::impl::load_text(runtime& rt, const std::string& name, const std::string& file,
                              const std::string& text, std::vector<load_error>& errors) {
  impl& m = *rt.impl_;
  auto bp = std::make_shared<scene_blueprint>();
  if (!m.library.scene(file, text, *bp, errors)) return false;
  if (m.phase_depth > 0) {
    // Never replace the scene under running callbacks: at the end of the frame.
    m.pending_blueprint = bp;
    m.pending_load = name;
    return true;
  }
  swap_scene(rt, name, *bp);
  return true;
}

bool runtime::load_scene_now(const std::string& name, std::vector<load_error>& errors) {
  std::string file = impl_->library.scene_file(name);
  std::string text;
  if (!read_text_file(file, text)) {
    errors.push_back({file, "", 0, "no scene \"" + name + "\" (cannot read the file)"});
    return false;
  }
  return impl::load_text(*this, name, file, text, errors);
}

bool runtime::load_scene_json(const std::string& name, const std::string& json,
                              std::vector<load_error>& errors) {
  return impl::load_text(*this, name, name, json, errors);
}

bool runtime::check_all(std::vector<load_error>& errors) { return impl_->library.check_all(errors); }

std::vector<std::string> runtime::scene_names() const { return impl_->library.scene_names(); }

void runtime::set_store(std::unique_ptr<engine::store> s) {
  if (s) store_ = std::move(s);
}

void runtime::set_shuffle(std::optional<std::uint64_t> seed) {
  if (seed) impl_->shuffle.emplace(*seed);
  else impl_->shuffle.reset();
}

void runtime::set_input(const input_events& ev) {
  impl_->input = ev;
  impl_->input_set = true;
}

bool runtime::run_op(component& c, const std::string& op) {
  const op_info* o = c.info().op(op);
  if (!o) return false;
  impl::callback_scope scope(*this);
  o->run(c);
  return true;
}

bool runtime::press(entity& e) {
  if (!find(e.handle_) || !e.active() || !e.button() || !e.button()->pressable) return false;
  if (!e.handler_op_.empty()) {
    entity* h = find(e.handler_entity_);
    if (!h || e.handler_component_ < 0 || static_cast<std::size_t>(e.handler_component_) >= h->components_.size())
      return false;
    return run_op(*h->components_[static_cast<std::size_t>(e.handler_component_)], e.handler_op_);
  }
  std::string cls, op;
  if (!split_binding(e.button()->binding, cls, op)) return false;
  component* target = nullptr;
  for (auto& c : e.components_)
    if (c->alive_ && c->class_name() == cls) {
      target = c.get();
      break;
    }
  if (!target) target = first_component(cls);
  return target && run_op(*target, op);
}

void runtime::contact(entity& a, entity& b, bool trigger) {
  impl::callback_scope scope(*this);
  impl::deliver(*this, a.handle_, b.handle_, trigger);
}

// ------------------------------------------------------------ the frame

void runtime::impl::deliver(runtime& rt, entity_handle ha, entity_handle hb, bool trigger) {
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
      if (trigger) c->on_trigger(*o);
      else c->on_collision(*o);
    }
  };
  entity* a = rt.find(ha);
  entity* b = rt.find(hb);
  if (!a || !b || !a->active() || !b->active()) return;
  side(ha, hb);
  side(hb, ha);
}

const std::vector<component*>& runtime::impl::phase_list(runtime& rt, bool fixed) {
  auto has_no_step = [fixed](const component& c) { return fixed ? c.no_fixed_update_ : c.no_update_; };
  impl& m = *rt.impl_;
  const bool shuffled = m.shuffle.has_value();
  std::vector<component*>& out = m.listed[fixed ? 1 : 0];
  if (!shuffled && m.listed_at[fixed ? 1 : 0] == m.structure) return out;
  m.listed_at[fixed ? 1 : 0] = shuffled ? ~0ull : m.structure;
  out.clear();
  for (entity* e : rt.impl_->order)
    if (!e->components_.empty() && e->active())
      for (auto& c : e->components_)
        if (c->alive_ && c->started_ && (shuffled || !has_no_step(*c))) out.push_back(c.get());
  if (shuffled) {
    std::shuffle(out.begin(), out.end(), *rt.impl_->shuffle);
    std::erase_if(out, [&](component* c) { return has_no_step(*c); });
  }
  return out;
}

void runtime::impl::fixed_tick(runtime& rt) {
  impl& m = *rt.impl_;
  for (component* c : phase_list(rt, true))
    if (c->alive_ && c->owner().active()) c->fixed_update();
  if (rt.physics_) {
    physics_world& w = *rt.physics_;
    // Game code moved these entities: their bodies follow before the step.
    for (entity* e : m.order) {
      slot& s = m.slot_of(*e);
      if (!s.moved) continue;
      s.moved = false;
      if (s.owns_body && e->physics_body_ >= 0) {
        world_transform t = transform_of(*e);
        w.set_transform(e->physics_body_, t.position, t.rotation);
      }
    }
    std::vector<contact_event> contacts;
    w.step(fixed_step, contacts);
    for (entity* e : m.order) {
      if (!e->def_.body || e->physics_body_ < 0 || !m.slot_of(*e).owns_body || !e->active()) continue;
      if (e->def_.body->type == body_def::kind::static_body) continue;
      // A body asleep before and after the step did not move in it (one woken
      // has to rest half a second before it can fall asleep again).
      slot& s = m.slot_of(*e);
      const bool slept_before = s.slept;
      s.slept = !w.awake(e->physics_body_);
      if (s.slept && slept_before) continue;
      set_world(rt, *e, w.position(e->physics_body_), false);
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
  flush_removals(rt);
}

void runtime::impl::run_calls(runtime& rt) {
  impl& m = *rt.impl_;
  std::uint64_t limit = m.next_seq;  // calls made by these calls wait for the next frame
  for (;;) {
    std::size_t best = m.calls.size();
    for (std::size_t i = 0; i < m.calls.size(); ++i) {
      const call& c = m.calls[i];
      if (c.seq >= limit || c.due > rt.now_ + clock_slack) continue;
      if (best == m.calls.size() || c.due < m.calls[best].due ||
          (c.due == m.calls[best].due && c.seq < m.calls[best].seq))
        best = i;
    }
    if (best == m.calls.size()) break;
    call c = m.calls[best];
    if (c.repeating) m.calls[best].due += c.period;
    else m.calls.erase(m.calls.begin() + static_cast<std::ptrdiff_t>(best));
    entity* e = rt.find(c.owner);
    if (!e) continue;
    if (c.removal) {
      rt.remove(*e);
    } else if (c.target->alive_) {
      rt.run_op(*c.target, c.op);
    }
  }
}

// Only components woken since their start look at this list, so a scene full
// of started components costs nothing here.
void runtime::impl::run_starts(runtime& rt) {
  impl& m = *rt.impl_;
  if (m.pending_starts.empty()) return;
  std::vector<std::pair<entity_handle, std::size_t>> waiting;  // woken, but hidden now
  std::vector<std::pair<component*, std::pair<entity_handle, std::size_t>>> due;
  for (auto [h, i] : m.pending_starts) {
    entity* e = rt.find(h);
    if (!e || i >= e->components_.size()) continue;
    component* c = e->components_[i].get();
    if (!c->alive_ || c->started_) continue;
    if (e->active()) due.push_back({c, {h, i}});
    else waiting.emplace_back(h, i);
  }
  m.pending_starts = std::move(waiting);  // components woken from here on start next time
  std::sort(due.begin(), due.end(),
            [](const auto& a, const auto& b) { return a.first->start_ticket_ < b.first->start_ticket_; });
  for (auto& [c, where] : due) {
    if (!c->alive_ || c->started_) continue;
    if (!c->owner().active()) {  // hidden by an earlier start: it starts once shown again
      m.pending_starts.push_back(where);
      continue;
    }
    c->started_ = true;
    ++m.structure;
    c->start();
  }
}

void runtime::impl::run_routines(runtime& rt) {
  impl& m = *rt.impl_;
  std::vector<running> now;
  now.swap(m.routines);
  std::vector<running> keep;
  for (auto& r : now) {
    if (!rt.find(r.owner)) continue;
    if (r.wait && !r.wait->done) {
      keep.push_back(std::move(r));
      continue;
    }
    r.wait = r.r->resume();
    if (r.wait && rt.find(r.owner)) keep.push_back(std::move(r));
  }
  for (auto& r : m.routines) keep.push_back(std::move(r));  // started meanwhile
  m.routines = std::move(keep);
}

entity* runtime::impl::button_at(const runtime& rt, vec2 p) {
  entity* hit = nullptr;
  for (entity* e : rt.impl_->order)
    if (e->on_canvas() && e->def_.button && e->def_.button->pressable && e->active() && !e->removing_ &&
        canvas_rect(*e).contains(p))
      hit = e;  // later in scene order is drawn over earlier
  return hit;
}

void runtime::impl::apply_input(runtime& rt) {
  impl& m = *rt.impl_;
  pointer_state& ptr = rt.pointer_;
  ptr.pressed = false;
  ptr.released = false;
  if (!m.input_set) return;
  m.input_set = false;
  input_events ev = std::move(m.input);
  m.input = {};
  ptr.pressed = ev.pointer_down;
  ptr.released = ev.pointer_up;
  ptr.held = ev.pointer_held;
  ptr.position = ev.pointer;
  if (ev.pointer_down)
    if (entity* b = button_at(rt, ev.pointer)) b->def_.button->held = true;
  if (ev.pointer_up) {
    for (entity* e : m.order)
      if (e->def_.button) e->def_.button->held = false;
    // A release over a shown, pressable button runs it.
    if (entity* b = button_at(rt, ev.pointer)) rt.press(*b);
  }
  bool back_key_pressed_a_button = false;
  for (const auto& key : ev.keys_down) {
    for (entity* e : m.order)
      if (e->def_.button && e->def_.button->key == key && e->def_.button->pressable && e->active() && !e->removing_) {
        rt.press(*e);
        if (key == "Escape" || key == "AC Back") back_key_pressed_a_button = true;
        break;
      }
  }
  // The back key runs the scene's back binding only when no button took it,
  // so one key press never runs two actions.
  if (ev.back && !back_key_pressed_a_button && !rt.settings_.back_binding.empty()) {
    std::string cls, op;
    if (split_binding(rt.settings_.back_binding, cls, op))
      if (component* c = rt.first_component(cls)) rt.run_op(*c, op);
  }
}

void runtime::frame(double real_dt) {
  impl& m = *impl_;
  double dt = real_dt > 0.0 ? std::min(real_dt, static_cast<double>(max_frame_time)) : 0.0;  // NaN too
  double game_dt = dt * std::max(0.0f, speed_);
  if (!std::isfinite(game_dt)) game_dt = 0.0;  // an endless speed would never finish its fixed steps
  ++m.phase_depth;
  // 1. input
  impl::apply_input(*this);
  impl::flush_removals(*this);
  now_ += game_dt;
  frame_delta_ = static_cast<float>(game_dt);
  // 2. fixed steps
  m.accumulator += game_dt;
  while (m.accumulator + clock_slack >= step_seconds) {
    m.accumulator -= step_seconds;
    impl::fixed_tick(*this);
  }
  if (m.accumulator < 0.0) m.accumulator = 0.0;
  // 3. delayed and repeating calls
  impl::run_calls(*this);
  impl::flush_removals(*this);
  // 4. starts
  impl::run_starts(*this);
  impl::flush_removals(*this);
  // 5. per-frame steps
  for (component* c : impl::phase_list(*this, false))
    if (c->alive_ && c->owner().active()) c->update();
  impl::flush_removals(*this);
  // 6. routines
  impl::run_routines(*this);
  // 7. removals, then a pending scene load
  impl::flush_removals(*this);
  --m.phase_depth;
  if (m.pending_load) {
    std::string name = *m.pending_load;
    std::shared_ptr<scene_blueprint> bp = std::move(m.pending_blueprint);
    m.pending_load.reset();
    if (bp) {
      impl::swap_scene(*this, name, *bp);
    } else {
      std::vector<load_error> errors;
      if (!load_scene_now(name, errors))
        for (const auto& e : errors) log(e.text());
    }
  }
  // 8. the store writes this frame's changes
  store_->commit();
  ++frames_;
}

}  // namespace engine
