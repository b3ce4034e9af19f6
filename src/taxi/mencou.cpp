/*
 * Each update applies the frame's mentality change, and its sign picks which panel opens. The
 * final stage's counter shares the step but has no panels.
 */
#include "taxi/mencou.h"

#include "platform/runtime/entity.h"
#include "taxi/popup.h"
#include "taxi/touch.h"

namespace game {

void mencou::start() {
  // Binds by position to mencou_state, so reordering that struct's fields would silently swap
  // these names.
  auto& [mencount, pouse, cryui, smileui] = shared<mencou_state>();
  pouse = false;
  mencount = count;
  crytime = 1;
  cryui = false;
  smiletime = 1;
  smileui = false;
}

void mencou::update() {
  auto& [mencount, pouse, cryui, smileui] = shared<mencou_state>();
  const float change = mentality_step(*this, mencount, pouse, "Mentality:");
  // Showing an open panel again does not restart its timer.
  if (change < 0) {
    if (auto* p = resolve(cryUI)) p->show(true);
    cryui = true;
  } else if (change > 0) {
    if (auto* p = resolve(smileUI)) p->show(true);
    smileui = true;
  }
  // Runs after the opening above, so a panel loses this frame's time at once.
  count_down_popup(*this, cryui, crytime, cryUI, 1);
  count_down_popup(*this, smileui, smiletime, smileUI, 1);
}

void oldtaximen::start() {
  auto& [mencount, pouse] = shared<oldtaximen_state>();
  pouse = false;
  mencount = 2;
}

void oldtaximen::update() {
  auto& [mencount, pouse] = shared<oldtaximen_state>();
  mentality_step(*this, mencount, pouse, "メンタル:");
}

}  // namespace game
