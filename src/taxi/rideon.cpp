#include "taxi/rideon.h"

#include "platform/runtime/entity.h"

namespace game {

void rideon::on_trigger(engine::entity& other) {
  if (other.tag() != "backseat") return;
  shared<rideon_state>().passenger = true;
  owner().remove();  // after this contact, so pay and touch still see it
}

}  // namespace game
