// The ranking screen's way to the online boards: a button shown only when an
// online ranking service is set, opening the boards without sending anything.
// With no service the screen stays as it was.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class rankboards : public engine::component {
 public:
  engine::entity_handle button;  // the "Online boards" button

  void update() override;
  void open();
};

}  // namespace game
