/*
 * Turns a noted run into one natural-break call, lowering the flag even without a review service.
 */
#include "shell/reviewbreak.h"

#include "platform/runtime/game_context.h"

namespace game {

void reviewbreak::start() {
  if (!shared<playedrun_state>().played) return;
  shared<playedrun_state>().played = false;
  if (engine::review_service* review = rt().services().review) review->natural_break();
}

}  // namespace game
