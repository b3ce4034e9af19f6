#include "extras/rankname.h"

#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/tapped.h"
#include "shell/ui.h"

namespace game {

void rankname::update() {
  engine::ranking_service* ranking = rt().services().ranking;
  if (ranking == nullptr) return;
  // The send itself has just run (presses come before the frame's steps);
  // the name dialog goes up over the board it opened.
  if (engine::entity* s = resolve(send))
    if (tapped(*this, *s) && rt().store().has(keys::Time) && !ranking->player_named())
      ranking->change_player_name();
  set_label(*this, label, "Name: " + ranking->player_name());
}

void rankname::change() {
  if (engine::ranking_service* ranking = rt().services().ranking) ranking->change_player_name();
}

}  // namespace game
