/*
 * Updates the hint only on a release, so it stays up between taps.
 */
#include "extras/sendhint.h"

#include "shell/keys.h"
#include "shell/tapped.h"
#include "shell/ui.h"

namespace game {

void sendhint::update() {
  if (released(*this)) show_entity(*this, hint, tapped(*this) && !rt().store().has(keys::Time));
}

}  // namespace game
