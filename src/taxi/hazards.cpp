/*
 * Turns contacts and shared flags into run state: boardings become a passenger count, and a back
 * seat reaching the dead zone raises the result flag that playerdestroy waits for.
 */
#include "taxi/hazards.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/labels.h"
#include "shell/resultbutton.h"
#include "taxi/rideon.h"

namespace game {

void passcou::start() { shared<passcou_state>().count = 0; }

void passcou::update() {
  auto& count = shared<passcou_state>().count;
  if (shared<rideon_state>().passenger) ++count;
  owner().set_text(label_text("Passengers:", count));
  // Lowered after counting, or one boarding would count again every frame.
  shared<rideon_state>().passenger = false;
}

void runover::on_trigger(engine::entity& other) {
  if (other.tag() == "underbox") owner().remove();
}

void deadzone::on_trigger(engine::entity& other) {
  if (other.tag() != "backseat") return;
  rt().set_speed(0);
  shared<resultbutton_state>().result = true;
}

void playerdestroy::update() {
  if (shared<resultbutton_state>().result) owner().remove();
}

}  // namespace game
