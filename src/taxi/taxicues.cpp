#include "taxi/taxicues.h"

#include "platform/runtime/game_context.h"
#include "shell/resultbutton.h"
#include "taxi/fares.h"
#include "taxi/hazards.h"
#include "taxi/jump.h"
#include "taxi/mencou.h"

namespace game {

// The taxi's jump component is one of three classes.
std::int32_t taxicues::jumps() const {
  const auto& g = rt();
  const jump_base* j = g.first<jump>();
  if (!j) j = g.first<jump4>();
  if (!j) j = g.first<jump5>();
  return j ? j->jumpCount : 0;
}

// The final stage counts with an oldtaximen, the districts with a mencou.
float taxicues::mentality() const {
  return rt().first<oldtaximen>() != nullptr ? shared<oldtaximen_state>().mencount
                                             : shared<mencou_state>().mencount;
}

void taxicues::start() {
  jumps_.reset(jumps());
  boarded_.reset(shared<passcou_state>().count);
  earnings_.reset(shared<scocou_state>().score);
  mentality_.reset(mentality());
  paused_.reset(shared<mencou_state>().pouse);
  result_.reset(shared<resultbutton_state>().result);
}

void taxicues::update() {
  // A landing sets the count back to 0; only a rise is a jump.
  if (jumps_.step(jumps()) > 0) play_cue(*this, "jump");
  if (boarded_.step(shared<passcou_state>().count) > 0) play_cue(*this, "board");
  const float money = earnings_.step(shared<scocou_state>().score);
  if (money > 0) play_cue(*this, "fare");
  if (money < 0) play_cue(*this, "fine");
  if (mentality_.step(mentality()) < 0) play_cue(*this, "mentality");
  if (paused_.rose(shared<mencou_state>().pouse)) play_cue(*this, "pause");
  if (result_.rose(shared<resultbutton_state>().result)) play_cue(*this, "result");
}

}  // namespace game
