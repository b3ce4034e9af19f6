/*
 * Start hands both watchers the current values as a baseline; each frame then plays cues for
 * changes they report.
 */
#include "letters/practicecues.h"

#include "letters/gamemanager.h"
#include "letters/score.h"

namespace game {

void practicecues::start() {
  hits_.reset(gamemanager::kananum);
  finished_.reset(timer::pouse);
}

void practicecues::update() {
  if (hits_.step(gamemanager::kananum) > 0) play_cue(*this, "hit");
  if (finished_.rose(timer::pouse)) play_cue(*this, "finish");
}

}  // namespace game
