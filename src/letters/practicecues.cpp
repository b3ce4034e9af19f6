/*
 * Start hands the watchers the current count and pause flag; update feeds them each frame and
 * chimes only on a positive step.
 */
#include "letters/practicecues.h"

#include "letters/gamemanager.h"
#include "letters/score.h"

namespace game {

void practicecues::start() {
  hits_.reset(shared<gamemanager_state>().kananum);
  finished_.reset(shared<timer_state>().pouse);
}

void practicecues::update() {
  if (hits_.step(shared<gamemanager_state>().kananum) > 0) play_cue(*this, "hit");
  if (finished_.rose(shared<timer_state>().pouse)) play_cue(*this, "finish");
}

}  // namespace game
