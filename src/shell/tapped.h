// Whether this frame's pointer release pressed a component's own button
// (the runtime's choice of button, and the button still shown and
// pressable): for components that stand beside a button and answer the
// same tap.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"

namespace game {

inline bool pressable_button(engine::entity& e) {
  const engine::button* b = e.button();
  return e.active() && !e.removing() && b != nullptr && b->pressable;
}

inline bool tapped(const engine::component& c, engine::entity& button) {
  const engine::pointer_state& p = c.rt().pointer();
  return p.button_tap && p.tapped == button.handle() && pressable_button(button);
}

inline bool tapped(const engine::component& c) { return tapped(c, c.owner()); }

inline bool released(const engine::component& c) {
  const engine::pointer_state& p = c.rt().pointer();
  return p.released || p.button_tap;
}

}  // namespace game
