// When the rating dialog may come: at a natural break, once the player has
// played. A run scene's `playedrun` notes that a run was entered; the title's
// `reviewbreak` then tells the review service, when the title starts after
// it, that the player has come to a break. The review prompt's own calls and
// their order are untouched; the service decides what to show.
#pragma once

#include "platform/runtime/component.h"

namespace game {

struct playedrun_state {
  bool played = false;  // a run was entered since the last break
};

class playedrun : public engine::component {
 public:
  void start() override { shared<playedrun_state>().played = true; }
};

class reviewbreak : public engine::component {
 public:
  void start() override;
};

}  // namespace game
