/*
 * Advances the game by one frame and finds the button that carries a given operation; an overlay
 * sees the input first, and what is left goes to the runtime.
 */
#include "platform/frame/frame_step.h"

namespace engine {

entity* button_bound(runtime& rt, const std::string& cls, const std::string& op) {
  for (entity* e : rt.entities_in_order()) {
    const button* b = e->button();
    if (!b || e->removing() || !e->active() || !b->pressable) continue;
    const runtime::press_target t = rt.target_of(*e);
    if (t.class_name == cls && t.op == op) return e;
  }
  return nullptr;
}

void frame_step(runtime& rt, local_services* services, input_events ev, double real_dt) {
  if (services) {
    services->tick(real_dt);
    if (service_overlay* top = services->active_overlay()) {
      // The advert, dialog or board on screen takes the pointer and keys.
      top->handle(ev);
      // Cleared only after the overlay has had them; ev is a copy, so the caller's events stay
      // whole.
      ev.pointer_down = ev.pointer_up = ev.pointer_held = false;
      ev.keys_down.clear();
      ev.keys_up.clear();
      ev.back = false;
    }
    services->deliver();
  }
  rt.set_input(ev);
  rt.frame(real_dt);
}

}  // namespace engine
