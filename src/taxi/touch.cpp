/*
 * Turns raised touch flags into changes of mentality. touch_flag hands out a flag by its row in
 * touch_table, and at() refuses a row past the end. mentality_step applies the first raised row,
 * keeps the count within 0 to 10 and, while the run lasts, stops the clock at 0.
 */
#include "taxi/touch.h"

#include <utility>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/labels.h"
#include "shell/resultbutton.h"
#include "taxi/threats.h"

namespace game {

namespace {

std::array<bool, touch_table.size()>& flags(engine::game_context& rt) {
  return rt.shared<backseat_flags<touch_table>>().flag;
}

}  // namespace

bool& touch_flag(engine::game_context& rt, std::size_t k) { return flags(rt).at(k); }

float mentality_step(engine::component& counter, float& mencount, bool& pouse, const char* prefix) {
  engine::game_context& rt = counter.rt();
  auto& raised = flags(rt);
  float change = 0;
  for (std::size_t k = 0; k < touch_table.size(); ++k) {
    if (raised[k]) {
      change = touch_table[k].change;
      break;
    }
  }
  if (change != 0) {
    auto& news = rt.shared<mentality_news>();
    ++news.changes;
    news.change = change;
  }
  mencount += change;
  if (mencount < 0)
    mencount = 0;
  else if (mencount > 10)
    mencount = 10;
  counter.owner().set_text(label_text(prefix, mencount));
  // Lowers the rows passed over too: with rob and rich raised together, -10 counts and the +1 is
  // dropped.
  raised.fill(false);

  if (rt.shared<resultbutton_state>().result) {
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
