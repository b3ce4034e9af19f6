/*
 * Stores what a finished run achieved and reveals what stored progress opens. Result panels write
 * best fares and milestone keys while the result flag is up; the boards and menus read them back.
 * Best fares are read once at start, milestone keys on each update, so a reader sees a new fare
 * only after it starts again.
 */
#include "taxi/results.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/labels.h"
#include "shell/resultbutton.h"
#include "taxi/fares.h"
#include "taxi/hazards.h"

namespace game {

namespace {

// Tests only that the key exists, not its value, and never hides, so an entry has to begin hidden.
void reveal(engine::component& c, engine::entity_handle h, const char* key) {
  if (c.rt().store().has(key))
    if (auto* e = c.resolve(h)) e->show(true);
}

std::int32_t stored_or_zero(engine::component& c, const std::string& key) {
  return c.rt().store().has(key) ? c.rt().store().get_int(key) : 0;
}

}  // namespace

void result_base::start() { highScore = stored_or_zero(*this, row_.best_key); }

void result_base::update() {
  if (!shared<resultbutton_state>().result) return;
  if (auto* p = resolve(resultUI)) p->show(true);
  // Floored, and kept within what an integer key can hold.
  const double floored = std::clamp(std::floor(static_cast<double>(shared<scocou_state>().score)),
                                    -2147483648.0, 2147483647.0);
  const auto t = static_cast<std::int32_t>(floored);
  if (auto* e = resolve(resultscore)) e->set_text(label_text("This time:", floored, "yen"));
  if (auto* e = resolve(bestscore)) e->set_text(label_text("Best:", highScore, "yen"));
  engine::store& s = rt().store();
  // highScore keeps the value from the start: with 5000 stored and 6200 earned, the key becomes
  // 6200 while the label still gets 5000.
  if (highScore < t) s.set_int(row_.best_key, t);
  // The null key of the final stage skips this. The threshold is stored, not the count, so 57
  // passengers against 50 store 50.
  if (row_.milestone_key && shared<passcou_state>().count >= row_.threshold)
    s.set_int(row_.milestone_key, row_.threshold);
}

void highscore::start() {
  for (std::size_t k = 0; k < best.size(); ++k)
    best[k] = stored_or_zero(*this, result_table[k].best_key);
}

void highscore::update() {
  for (std::size_t k = 0; k < best.size(); ++k)
    if (auto* e = resolve(labels[k])) e->set_text(label_text("", best[k], "yen"));
}

void selectui::update() {
  reveal(*this, asakusanightUI, keys::passcou1);
  reveal(*this, shibakouenUI, keys::passcou2);
  reveal(*this, shibakouennaightresultUI, keys::passcou3);
  reveal(*this, ginzaresultUI, keys::passcou4);
  reveal(*this, ginzanightresultUI, keys::passcou5);
  reveal(*this, kabukityouresultUI, keys::passcou6);
  reveal(*this, kabukityounightresultUI, keys::passcou7);
}

void taxiui::update() {
  reveal(*this, shibakouenUI, keys::passcou2);
  reveal(*this, shibakouenUI2, keys::passcou2);
  reveal(*this, ginzaresultUI, keys::passcou4);
  reveal(*this, ginzaresultUI2, keys::passcou4);
  reveal(*this, kabukityouresultUI, keys::passcou6);
  reveal(*this, kabukityouresultUI2, keys::passcou6);
}

void twaelui::start() {
  for (std::size_t k = 0; k < best.size(); ++k)
    best[k] = stored_or_zero(*this, result_table[k].best_key);
}

void twaelui::update() {
  if (!rt().store().has(keys::passcou8)) return;
  // Fares and marks pair up by index over the first eight result rows. Meeting a mark exactly
  // passes; one fare below its mark keeps the stage hidden.
  for (std::size_t k = 0; k < best.size(); ++k)
    if (best[k] < marks[k]) return;
  if (auto* e = resolve(twaelUI)) e->show(true);
}

}  // namespace game
