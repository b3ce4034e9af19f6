// Input and buttons: the pointer and keys of a frame, which button a tap
// or key presses, and what a press runs.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>

#include "platform/runtime/focus.h"
#include "platform/runtime/runtime_impl.h"

namespace engine {

namespace {

bool split_binding(const std::string& b, std::string& cls, std::string& op) {
  auto dot = b.find('.');
  if (dot == std::string::npos) return false;
  cls = b.substr(0, dot);
  op = b.substr(dot + 1);
  return true;
}

}  // namespace

void runtime::set_button_handler(entity& button_entity, component& target, const std::string& op) {
  if (op.empty()) {  // back to the scene's binding
    impl::input_room::resolve_button(*this, button_entity);
    return;
  }
  button_target t;
  t.op = op;
  t.handler = true;
  entity& owner = target.owner();
  for (std::size_t i = 0; i < owner.components_.size(); ++i)
    if (owner.components_[i].get() == &target) {
      t.entity = owner.handle_;
      t.component = static_cast<int>(i);
      t.class_name = target.class_name();
    }
  button_entity.target_ = std::move(t);
}

// The binding's class on the button's own entity first, else the first in
// the scene.
void runtime::impl::input_room::resolve_button(const runtime& rt, entity& e) {
  button_target t;
  if (e.def_.button && split_binding(e.def_.button->binding, t.class_name, t.op))
    if (component* c = find_bound(rt, e, t.class_name)) {
      t.entity = c->owner().handle_;
      const auto& all = c->owner().components_;
      for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].get() == c) t.component = static_cast<int>(i);
    }
  e.target_ = std::move(t);
}

component* runtime::impl::input_room::find_bound(const runtime& rt, const entity& e,
                                                 const std::string& cls) {
  for (auto& c : e.components_)
    if (c->alive_ && c->class_name() == cls) return c.get();
  return rt.first_component(cls);
}

runtime::press_target runtime::target_of(const entity& e) const {
  const button_target& t = e.target_;
  press_target out{nullptr, t.class_name, t.op};
  if (entity* h = find(t.entity);
      h && t.component >= 0 && static_cast<std::size_t>(t.component) < h->components_.size())
    if (component* c = h->components_[static_cast<std::size_t>(t.component)].get();
        c->alive_ && (t.handler || h == &e || !h->removing_)) {
      out.target = c;
      return out;
    }
  if (t.handler) return {};  // its component is gone: the button runs nothing
  // The resolved component is gone: the binding's class as it stands now.
  if (!t.class_name.empty()) out.target = impl::input_room::find_bound(*this, e, t.class_name);
  return out;
}

void runtime::set_input(const input_events& ev) { impl_->inputs.set(ev); }

void runtime::impl::input_room::add_real_time(double real_dt) {
  if (real_dt > 0.0 && std::isfinite(real_dt))
    real_now_ += std::min(real_dt, static_cast<double>(max_frame_time));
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
  const press_target t = target_of(e);
  return t.target && run_op(*t.target, t.op);
}

entity* runtime::focused() const {
  entity* e = find(impl_->inputs.focus());
  return e && focusable(*e) && !covered(impl_->entities.order, *e) ? e : nullptr;
}

void runtime::focus(entity* button_entity) {
  impl_->inputs.set_focus(button_entity ? button_entity->handle() : entity_handle{});
}

const pointer_state& runtime::pointer() const { return impl_->inputs.pointer(); }
const pointer_state& runtime::game_pointer() const { return impl_->inputs.game_pointer(); }

entity* runtime::impl::input_room::button_at(const runtime& rt, vec2 p) const {
  // A button on a panel (it or a parent) still settling after it was shown.
  auto just_opened = [this, &rt](const entity& e) {
    const double now = real_now_;
    for (const entity* x = &e; x; x = x->parent())
      if (const ui_rect* u = x->ui();
          u && u->settle > 0.0f && now - rt.impl_->entities.slot_of(*x).opened_at < u->settle)
        return true;
    return false;
  };
  // The tap goes to the button drawn on top: as the view sorts, by layer,
  // then order, then scene order (a panel's button over the ones it covers).
  auto drawn_key = [](const entity& e) {
    const entity_def& d = e.def_;
    const int layer = d.shape ? d.shape->layer : d.label ? d.label->layer : 0;
    const int order = d.shape ? d.shape->order : 0;
    return std::make_tuple(layer, order, e.order_);
  };
  entity* hit = nullptr;
  for (entity* e : rt.impl_->entities.order)
    if (e->on_canvas() && e->def_.button && e->def_.button->pressable && e->active() &&
        !e->removing_ && canvas_rect(*e).contains(p) && !just_opened(*e) &&
        (!hit || drawn_key(*hit) < drawn_key(*e)))
      hit = e;
  return hit;
}

void runtime::impl::input_room::apply(runtime& rt) {
  impl& m = *rt.impl_;
  pointer_state& ptr = pointer_;
  ptr.pressed = false;
  ptr.released = false;
  game_pointer_.pressed = false;
  game_pointer_.released = false;
  game_pointer_.button_tap = false;
  game_pointer_.tapped = {};
  if (!waiting_) return;
  waiting_ = false;
  input_events ev = std::move(events_);
  events_ = {};
  ptr.position = ev.pointer;
  if (ev.pointer_down) focus_ = {};  // the mouse or a finger took over
  // A touch that goes down on a shown, pressable button belongs to it until
  // it lifts: the game sees no press, hold or release of it (no jump).
  if (ev.pointer_down && !on_button_)
    if (entity* b = button_at(rt, ev.pointer)) {
      b->button_held_ = true;
      on_button_ = true;
    }
  const bool to_button = on_button_;
  ptr.pressed = ev.pointer_down;
  ptr.released = ev.pointer_up;
  ptr.held = ev.pointer_held || return_is_pointer_;
  pointer_state& game = game_pointer_;
  game.position = ev.pointer;
  game.pressed = ev.pointer_down && !to_button;
  game.released = ev.pointer_up && !to_button;
  game.held = (ev.pointer_held && !to_button) || return_is_pointer_;
  game.button_tap = ev.pointer_up && to_button;
  if (ev.pointer_up) {
    for (entity* e : m.entities.order) e->button_held_ = false;
    // A release over a shown, pressable button runs it, when the touch began on one.
    if (to_button)
      if (entity* b = button_at(rt, ev.pointer)) {
        game.tapped = b->handle();
        rt.press(*b);
      }
    on_button_ = false;
  }
  bool back_key_pressed_a_button = false;
  for (const auto& key : ev.keys_down) {
    bool taken = false;
    for (entity* e : m.entities.order)
      if (e->def_.button && e->def_.button->key == key && e->def_.button->pressable &&
          e->active() && !e->removing_) {
        rt.press(*e);
        taken = true;
        if (key == "Escape" || key == "AC Back") back_key_pressed_a_button = true;
        break;
      }
    // A key no button carries moves or presses the focus; Return with
    // nothing focused is a tap held for as long as the key (a jump).
    if (taken) continue;
    entity* focused = rt.focused();
    if (moves_focus(key)) {
      if (entity* to = next_focus(m.entities.order, focused, key)) focus_ = to->handle();
    } else if (key == "Return" && focused) {
      rt.press(*focused);
    } else if (key == "Return" && !return_is_pointer_) {
      return_is_pointer_ = true;
      ptr.pressed = ptr.held = true;
      game.pressed = game.held = true;
    }
  }
  for (const auto& key : ev.keys_up)
    if (key == "Return" && return_is_pointer_) {
      return_is_pointer_ = false;
      ptr.released = true;
      ptr.held = ev.pointer_held;
      game.released = true;
      game.held = ev.pointer_held && !to_button;
    }
  // The back key runs the scene's back binding only when no button took it,
  // so one key press never runs two actions.
  if (ev.back && !back_key_pressed_a_button && !m.scenes.settings().back_binding.empty()) {
    std::string cls, op;
    if (split_binding(m.scenes.settings().back_binding, cls, op))
      if (component* c = rt.first_component(cls)) rt.run_op(*c, op);
  }
}

}  // namespace engine
