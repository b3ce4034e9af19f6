// The practice's finish, as the player sees it: once the clock has stopped
// the cue (and what belongs to it) goes, and the finish panel tells this
// run's time and the best time kept.
#pragma once

#include <array>

#include "platform/runtime/component.h"

namespace game {

class practicefinish : public engine::component {
 public:
  static constexpr std::size_t cue_parts = 2;
  std::array<engine::entity_handle, cue_parts> cue{};  // hidden once finished
  engine::entity_handle thistime;                      // "This time: 23.4 s"
  engine::entity_handle best;                          // "Best: 19.8 s"

  void update() override;
};

// Seconds with one decimal, rounded down so a time never reads better than it was.
std::string seconds_text(float seconds);

}  // namespace game
