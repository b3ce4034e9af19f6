/*
 * Counts boarded passengers and ends the run: deadzone stops the game speed and raises
 * resultbutton::result, which playerdestroy polls to remove its own entity.
 */
#include "taxi/hazards.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/labels.h"
#include "shell/resultbutton.h"
#include "taxi/rideon.h"

namespace game {

void passcou::start() { count = 0; }

void passcou::update() {
  // The flag is consumed once per frame, so several boardings within one frame count as one.
  if (rideon::passenger) ++count;
  owner().set_text(label_text("Passengers:", count));
  rideon::passenger = false;
}

void runover::on_trigger(engine::entity& other) {
  if (other.tag() == "underbox") owner().remove();
}

void deadzone::on_trigger(engine::entity& other) {
  if (other.tag() != "backseat") return;
  rt().set_speed(0);
  resultbutton::result = true;
}

void playerdestroy::update() {
  if (resultbutton::result) owner().remove();
}

}  // namespace game
