#include "taxi/touch.h"

#include <utility>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/labels.h"
#include "shell/resultbutton.h"
#include "taxi/threats.h"

namespace game {

namespace {

std::array<bool*, touch_table.size()>& flags() { return backseat_flags<touch_table>(); }

}  // namespace

bool& touch_flag(std::size_t k) { return *flags().at(k); }

float mentality_step(engine::component& counter, float& mencount, bool& pouse, const char* prefix) {
  float change = 0;
  for (std::size_t k = 0; k < touch_table.size(); ++k) {
    if (*flags()[k]) {
      change = touch_table[k].change;
      break;
    }
  }
  if (change != 0) {
    ++mentality_news::changes;
    mentality_news::change = change;
  }
  mencount += change;
  if (mencount < 0)
    mencount = 0;
  else if (mencount > 10)
    mencount = 10;
  counter.owner().set_text(label_text(prefix, mencount));
  for (bool* f : flags()) *f = false;

  engine::game_context& rt = counter.rt();
  if (resultbutton::result) {
    pouse = false;  // the run is over: the clock is the dead zone's now
  } else if (mencount <= 0) {
    pouse = true;
    rt.set_speed(0);
  } else {
    pouse = false;
    rt.set_speed(1);
  }
  return change;
}

}  // namespace game
