/*
 * Shows the boards button only while a ranking service is set and online; open() checks again, as
 * that can change between frames.
 */
#include "extras/rankboards.h"

#include "platform/runtime/game_context.h"
#include "shell/ui.h"

namespace game {

void rankboards::update() {
  engine::ranking_service* ranking = rt().services().ranking;
  show_entity(*this, button, ranking != nullptr && ranking->online());
}

void rankboards::open() {
  engine::ranking_service* ranking = rt().services().ranking;
  if (ranking != nullptr && ranking->online()) ranking->show_online_board("0");
}

}  // namespace game
