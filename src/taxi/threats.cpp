#include "taxi/threats.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"

namespace game {

void threatcue::update() {
  if (seen_ || !owner().visible_on_screen()) return;
  seen_ = true;
  play_cue(*this, "threat");
}

void moodnews::start() {
  changes_.reset(shared<mentality_news>().changes);
  left_ = 0;
  if (auto* p = resolve(robbedUI)) p->show(false);
}

void moodnews::update() {
  if (changes_.step(shared<mentality_news>().changes) > 0 &&
      shared<mentality_news>().change <= -10) {
    left_ = showtime;
    if (auto* p = resolve(robbedUI)) p->show(true);
  }
  if (left_ <= 0) return;
  // Game time: when the blow halts the run the note stays up beside the
  // pause panel, saying why, and goes once the run goes on.
  left_ -= delta_time();
  if (left_ <= 0)
    if (auto* p = resolve(robbedUI)) p->show(false);
}

}  // namespace game
