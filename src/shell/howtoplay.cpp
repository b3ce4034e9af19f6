#include "shell/howtoplay.h"

#include "platform/runtime/game_context.h"
#include "shell/ui.h"

namespace game {

void howtoplay::start() {
  const bool read = !key.empty() && rt().store().has(key) && rt().store().get_int(key) != 0;
  show(!read);
}

// The panel may be hidden by other means (a scene's own controls): the hold
// follows what is shown.
void howtoplay::update() {
  engine::entity* p = resolve(panel);
  rt().hold_clock(p && p->active());
}

void howtoplay::on_remove() { rt().hold_clock(false); }

void howtoplay::open() { show(true); }

void howtoplay::close() {
  show(false);
  if (!key.empty()) rt().store().set_int(key, 1);
}

void howtoplay::show(bool on) {
  show_entity(*this, panel, on);
  rt().hold_clock(on);
  if (engine::entity* button = resolve(gotIt); on && button) rt().focus(button);
}

}  // namespace game
