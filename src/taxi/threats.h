// Threats you see coming, beside the pay and touch rules they leave as they
// are: a police officer or a robber sounds a short cue the first time it comes
// into view (its template also carries a badge and a glow), and the mentality
// display shows a robber's blow as an event of its own.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"
#include "shell/cue.h"

namespace game {

// On a police officer's or a robber's template: the cue "threat" once, when
// its picture first meets the view.
class threatcue : public engine::component {
 public:
  void update() override;

 private:
  bool seen_ = false;
};

// What the last applied mentality change was, for displays: mentality_step
// counts every change it applies and keeps its amount as the table gives it
// (a robber's -10 even where mentality had less to lose).
struct mentality_news {
  std::int32_t changes = 0;
  float change = 0;
};

// On the HUD: `robbedUI` (a panel saying "Robbed! Mentality -10") shows for
// `showtime` seconds of game time when a change of -10 or worse is applied.
class moodnews : public engine::component {
 public:
  engine::entity_handle robbedUI;
  float showtime = 2.0f;

  void start() override;
  void update() override;

 private:
  watched<std::int32_t> changes_;
  float left_ = 0;
};

}  // namespace game
