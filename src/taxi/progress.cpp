/*
 * Compares the running game with what was stored when the stage began. passgoal and resultnews
 * read the store once in start, so a record or milestone saved during the run does not change
 * their wording.
 */
#include "taxi/progress.h"

#include <cmath>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/resultbutton.h"
#include "shell/ui.h"
#include "taxi/hazards.h"
#include "taxi/fares.h"

namespace game {

void lockui::update() {
  const engine::entity* e = resolve(entry);
  // An entry that no longer resolves counts as hidden, so the lock is shown.
  show_entity(*this, lockUI, !(e && e->shown_self()));
}

void passgoal::start() { open_before_ = !milestone.empty() && rt().store().has(milestone); }

void passgoal::update() {
  const std::int32_t n = passcou::count;
  std::string text;
  if (opens.empty() || goal <= 0) text = std::to_string(n);
  else if (open_before_) text = std::to_string(n) + "/" + std::to_string(goal) + ", " + opens + " open";
  else if (n >= goal) text = opens + " is open";
  else text = std::to_string(n) + "/" + std::to_string(goal) + " to open " + opens;
  owner().set_text(text);
}

void resultnews::start() {
  engine::store& s = rt().store();
  // With nothing stored the best is 0, so a first run needs at least 1 yen for a record.
  best_before_ = !best.empty() && s.has(best) ? s.get_int(best) : 0;
  open_before_ = !milestone.empty() && s.has(milestone);
}

void resultnews::update() {
  if (!resultbutton::result) return;
  std::string text;
  // Fractions are dropped and a tie is no record: against a best of 500, 500.9 fails and 501
  // passes.
  if (static_cast<std::int32_t>(std::floor(scocou::score)) > best_before_) text = "New best!";
  if (!milestone.empty() && !open_before_ && goal > 0 && passcou::count >= goal) {
    if (!text.empty()) text += "  ";
    text += "Opened: " + opens;
  }
  set_label(*this, news, text);
}

}  // namespace game
