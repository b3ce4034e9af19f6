// The ranking screen's name line: "Name: " and the name that stands on the
// player's rows, and a button that lets the player change it. The first send
// of a player who has not chosen a name yet asks for one, once.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class rankname : public engine::component {
 public:
  engine::entity_handle label;  // "Name: Player"
  engine::entity_handle send;   // the send button

  void update() override;
  void change();
};

}  // namespace game
