// What a player can see of his progress, beside the unlocks and results:
// a locked entry shown dimmed with what opens it, the run's passengers
// against the next milestone, and the result panel's news of a record or of
// what the run opened.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/component.h"

namespace game {

// Shows `lockUI` (a dimmed, unpressable stand-in) while `entry` is hidden,
// whatever reveals the entry.
class lockui : public engine::component {
 public:
  engine::entity_handle entry;
  engine::entity_handle lockUI;
  void update() override;
};

// The label "12/50 to open Asakusa by night" while the run counts toward
// `goal`, then "Asakusa by night is open"; when the milestone key
// `milestone` was already stored, "12/50, Asakusa by night open".
std::string goal_text(std::int32_t n, std::int32_t goal, const std::string& opens,
                      bool open_before);

class passgoal : public engine::component {
 public:
  std::int32_t goal = 0;
  std::string opens;
  std::string milestone;
  void start() override;
  void update() override;

 private:
  bool open_before_ = false;
};

// Fills the label `news` once the run is over: "New best! 12340yen" when the
// earnings beat the best fare stored under `best` when the stage started, and
// "Opened: ..." when the run's passengers reached `goal` and the milestone
// key `milestone` was not stored before; and the label `progress` with the
// run's passengers against that milestone, as the stage's goal line words it.
class resultnews : public engine::component {
 public:
  engine::entity_handle news;
  engine::entity_handle progress;
  std::string best;
  std::string milestone;
  std::int32_t goal = 0;
  std::string opens;
  void start() override;
  void update() override;

 private:
  std::int32_t best_before_ = 0;
  bool open_before_ = false;
};

}  // namespace game
