#include "taxi/mencou.h"

#include "platform/runtime/entity.h"
#include "taxi/touch.h"

namespace game {

void mencou::start() {
  pouse = false;
  mencount = count;
  crytime = 1;
  cryui = false;
  smiletime = 1;
  smileui = false;
}

void mencou::update() {
  const float change = mentality_step(*this, mencount, pouse, "Mentality:");
  // Showing an open panel again does not restart its timer.
  if (change < 0) {
    if (auto* p = resolve(cryUI)) p->show(true);
    cryui = true;
  } else if (change > 0) {
    if (auto* p = resolve(smileUI)) p->show(true);
    smileui = true;
  }
  count_down(cryui, crytime, cryUI);
  count_down(smileui, smiletime, smileUI);
}

void mencou::count_down(bool& up, float& time, engine::entity_handle panel) {
  if (!up) return;
  time -= delta_time();
  if (time <= 0) {
    up = false;
    if (auto* p = resolve(panel)) p->show(false);
    time = 1;
  }
}

void oldtaximen::start() {
  pouse = false;
  mencount = 2;
}

void oldtaximen::update() { mentality_step(*this, mencount, pouse, "メンタル:"); }

}  // namespace game
