// The hatching nest of the pet scene: once the pet has grown full (growth 100
// or more below the final stages), the nest and its caption show above the
// pet. The nest is tagged "backseat", so the next food drop that lands in it
// is a boarding the pet's keeper evolves on.
#pragma once

#include "platform/runtime/component.h"

namespace game {

class petnest : public engine::component {
 public:
  engine::entity_handle nest;     // the catcher tagged "backseat"
  engine::entity_handle caption;  // "Ready to hatch" line

  void update() override;
};

}  // namespace game
