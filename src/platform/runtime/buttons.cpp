// Input and buttons: the pointer and keys of a frame, which button a tap
// or key presses, and what a press runs.
#include <algorithm>
#include <cmath>
#include <unordered_set>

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

void runtime::set_input(const input_events& ev) {
  impl_->inputs.events = ev;
  impl_->inputs.waiting = true;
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

entity* runtime::impl::button_at(const runtime& rt, vec2 p) {
  entity* hit = nullptr;
  for (entity* e : rt.impl_->entities.order)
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
  if (!m.inputs.waiting) return;
  m.inputs.waiting = false;
  input_events ev = std::move(m.inputs.events);
  m.inputs.events = {};
  ptr.pressed = ev.pointer_down;
  ptr.released = ev.pointer_up;
  ptr.held = ev.pointer_held;
  ptr.position = ev.pointer;
  if (ev.pointer_down)
    if (entity* b = button_at(rt, ev.pointer)) b->def_.button->held = true;
  if (ev.pointer_up) {
    for (entity* e : m.entities.order)
      if (e->def_.button) e->def_.button->held = false;
    // A release over a shown, pressable button runs it.
    if (entity* b = button_at(rt, ev.pointer)) rt.press(*b);
  }
  bool back_key_pressed_a_button = false;
  for (const auto& key : ev.keys_down) {
    for (entity* e : m.entities.order)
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

}  // namespace engine
