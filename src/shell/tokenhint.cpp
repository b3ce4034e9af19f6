#include "shell/tokenhint.h"

#include "platform/runtime/canvas.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/runtime.h"
#include "shell/keys.h"
#include "shell/ui.h"

namespace game {

namespace {
bool pressable(engine::entity& e) {
  const engine::button* b = e.button();
  return e.active() && !e.removing() && b != nullptr && b->pressable;
}
}  // namespace

void tokenhint::start() { seen = rt().store().get_int(keys::playtoken); }

void tokenhint::update() {
  const engine::pointer_state& p = rt().pointer();
  if (p.released) {
    // The count before this frame's presses: a press that spent the last
    // token is not a press without one.
    const bool on_button = pressable(owner()) && engine::canvas_rect(owner()).contains(p.position);
    show_entity(*this, hint, on_button && seen <= 0);
  }
  seen = rt().store().get_int(keys::playtoken);
}

void tokenhint::watch() {
  show_entity(*this, hint, false);
  engine::entity* a = resolve(advert);
  if (a != nullptr && pressable(*a)) rt().press(*a);
}

}  // namespace game
