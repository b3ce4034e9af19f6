#include "taxi/progress.h"

#include <cmath>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/resultbutton.h"
#include "shell/ui.h"
#include "taxi/fares.h"
#include "taxi/hazards.h"

namespace game {

void lockui::update() {
  const engine::entity* e = resolve(entry);
  show_entity(*this, lockUI, !(e && e->shown_self()));
}

// Remembered from the start because the result panel stores this key at the end; a live read would
// then turn "is open" into "57/50, ... open".
void passgoal::start() { open_before_ = !milestone.empty() && rt().store().has(milestone); }

std::string goal_text(std::int32_t n, std::int32_t goal, const std::string& opens,
                      bool open_before) {
  if (opens.empty() || goal <= 0) return std::to_string(n);
  if (open_before) return std::to_string(n) + "/" + std::to_string(goal) + ", " + opens + " open";
  // Reaching the goal exactly is enough: 50 of 50 reads as open.
  if (n >= goal) return opens + " is open";
  return std::to_string(n) + "/" + std::to_string(goal) + " to open " + opens;
}

void passgoal::update() {
  owner().set_text(goal_text(shared<passcou_state>().count, goal, opens, open_before_));
}

void resultnews::start() {
  engine::store& s = rt().store();
  // Without a stored best the bar is 0, so earning nothing is no record.
  best_before_ = !best.empty() && s.has(best) ? s.get_int(best) : 0;
  open_before_ = !milestone.empty() && s.has(milestone);
}

void resultnews::update() {
  if (!shared<resultbutton_state>().result) return;
  std::string text;
  const auto earned = static_cast<std::int32_t>(std::floor(shared<scocou_state>().score));
  // The best label keeps the best read when the stage started; the record
  // this run set is told here, with its amount.
  if (earned > best_before_) text = "New best! " + std::to_string(earned) + "yen";
  if (!milestone.empty() && !open_before_ && goal > 0 && shared<passcou_state>().count >= goal) {
    if (!text.empty()) text += "  ";
    text += "Opened: " + opens;
  }
  set_label(*this, news, text);
  set_label(*this, progress,
            "Passengers: " + goal_text(shared<passcou_state>().count, goal, opens, open_before_));
}

}  // namespace game
