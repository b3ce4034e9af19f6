// Beside a paying button: a press with no tokens left still does nothing (the
// loader's rule), but this shows a hint next to the button, "No tokens left:
// watch an advert for more", with a way to the advert. The hint goes at the
// next tap elsewhere.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

class tokenhint : public engine::component {
 public:
  engine::entity_handle hint;    // shown next to this component's button
  engine::entity_handle advert;  // the scene's advert button, if it has one
  std::int32_t seen = 0;         // tokens at the end of the last frame

  void start() override;
  void update() override;
  // The hint's own button where the scene has an advert button: presses it.
  void watch();
};

}  // namespace game
