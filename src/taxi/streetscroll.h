// A layer of the street that scrolls left with the passengers' drift: the
// road's lane marks and kerb at the drift itself, a far skyline slower, so
// the taxi is seen to drive. Its entity holds tiles of one width side by side;
// it slides back by one tile whenever it has moved one, so it never runs out.
// Presentation only: nothing collides with it.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"

namespace game {

class streetscroll : public engine::component {
 public:
  float depth = 1.0f;   // share of the drift: 1 for the road, less for what lies farther
  float tile = 0.4f;    // width of one tile, in world units
  float drift = 0.05f;  // the movers' own speed, before the shooter's waves quicken it

  void start() override;
  void update() override;

 private:
  engine::vec2 home_;
  float moved_ = 0.0f;  // within one tile
};

}  // namespace game
