// Keeps the taxi on its mark across the street: the road moves under it and
// the taxi only rises and falls, so a knock from the edge of a road piece
// (landing late on a hole's far side) must not set it drifting sideways.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class teiichi : public engine::component {
 public:
  void start() override;
  void fixed_update() override;

 private:
  float mark_ = 0;  // the taxi's x when the stage starts
};

}  // namespace game
