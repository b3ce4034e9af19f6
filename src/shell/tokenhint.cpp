#include "shell/tokenhint.h"

#include "shell/keys.h"
#include "shell/tapped.h"
#include "shell/ui.h"

namespace game {

void tokenhint::start() { seen = rt().store().get_int(keys::playtoken); }

void tokenhint::update() {
  // The count before this frame's presses: a press that spent the last
  // token is not a press without one.
  if (released(*this)) show_entity(*this, hint, tapped(*this) && seen <= 0);
  seen = rt().store().get_int(keys::playtoken);
}

void tokenhint::watch() {
  show_entity(*this, hint, false);
  engine::entity* a = resolve(advert);
  if (a != nullptr && pressable_button(*a)) rt().press(*a);
}

}  // namespace game
