/*
 * Shows a mode's help panel at start unless the store holds a nonzero value under key, which
 * closing the panel writes.
 */
#include "shell/howtoplay.h"

#include "platform/runtime/game_context.h"
#include "shell/ui.h"

namespace game {

void howtoplay::start() {
  // With an empty key nothing is remembered, so the panel shows at every start.
  const bool read = !key.empty() && rt().store().has(key) && rt().store().get_int(key) != 0;
  show_entity(*this, panel, !read);
}

void howtoplay::open() { show_entity(*this, panel, true); }

void howtoplay::close() {
  show_entity(*this, panel, false);
  if (!key.empty()) rt().store().set_int(key, 1);
}

}  // namespace game
