/*
 * Turns raised pay flags into earnings. Passengers raise flags in a block shared by the family;
 * each frame scocou::update() applies the first raised one by its table rule, opens the matching
 * popup, refreshes the label, then lowers all the flags and runs the popup timers.
 */
#include "taxi/fares.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/labels.h"
#include "taxi/popup.h"

namespace game {

namespace {

std::array<bool, fare_table.size()>& flags(engine::game_context& rt) {
  return rt.shared<backseat_flags<fare_table>>().flag;
}

}  // namespace

int first_raised_pay(engine::game_context& rt) {
  const auto& f = flags(rt);
  for (std::size_t k = 0; k < f.size(); ++k)
    if (f[k]) return static_cast<int>(k);
  return -1;
}
// An index past the table throws std::out_of_range.
bool& pay_flag(engine::game_context& rt, std::size_t k) { return flags(rt).at(k); }

void lower_pay_flags(engine::game_context& rt) { flags(rt).fill(false); }

void scocou::start() {
  auto& s = shared<scocou_state>();
  s.score = 0;
  s.moneyui = false;
  s.backmoneyui = false;
  mtime = 2;
  btime = 2;
}

void scocou::popup(engine::entity_handle panel, engine::entity_handle text,
                   const std::string& caption) {
  if (auto* p = resolve(panel)) p->show(true);
  if (auto* t = resolve(text)) t->set_text(caption);
}

void scocou::update() {
  // Bound by position, so the names must follow the member order of scocou_state; swapping the two
  // bools there would still compile.
  auto& [moneyui, backmoneyui, score] = shared<scocou_state>();
  const int k = first_raised_pay(rt());
  if (k >= 0) {
    const fare_row& row = fare_table[static_cast<std::size_t>(k)];
    switch (row.rule) {
      case fare_rule::fare: {
        // For olpay the draw is 1 to 9, so the fare runs from 340 + 80 = 420 to 340 + 720 = 1060.
        const std::int32_t amount = row.base + 80 * rt().random().range(1, row.bound);
        score += static_cast<float>(amount);
        mtime = 2;
        popup(moneyUI, money, "+" + std::to_string(amount));
        moneyui = true;
        break;
      }
      case fare_rule::penalty: {
        // The draw for policepay is 1 or 2, so it costs 9000 or 18000; the score may go below
        // zero.
        const std::int32_t amount = row.base * rt().random().range(1, row.bound);
        score -= static_cast<float>(amount);
        btime = 2;
        popup(backmoneyUI, bmoney, "-" + std::to_string(amount));
        backmoneyui = true;
        break;
      }
      case fare_rule::fixed:
        score += 1;
        mtime = 2;
        popup(moneyUI, money, "+1");
        moneyui = true;
        break;
    }
  }
  owner().set_text(label_text("Earnings:", score, "yen"));
  // One fare is applied per frame; a second flag raised in the same frame is dropped here, not
  // kept for the next.
  lower_pay_flags(rt());
  count_down_popup(*this, moneyui, mtime, moneyUI, 2);
  count_down_popup(*this, backmoneyui, btime, backmoneyUI, 2);
}

}  // namespace game
