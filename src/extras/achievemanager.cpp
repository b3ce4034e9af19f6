/*
 * Each update copies the stored streak and win total into members, marks every threshold they have
 * reached, then shows panels from the marks, not the counters. A table of member pointers ties
 * each store key to its counter, threshold and panel.
 */
#include "extras/achievemanager.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/ui.h"

namespace game {

using A = achievemanager;

const std::array<A::mark, 6> A::marks = {{
    {keys::winconti5, &A::youwinconti, 5, &A::winconti5UI},
    {keys::winconti10, &A::youwinconti, 10, &A::winconti10UI},
    {keys::winconti20, &A::youwinconti, 20, &A::winconti20UI},
    {keys::win100, &A::youwin, 100, &A::win100UI},
    {keys::win1000, &A::youwin, 1000, &A::win1000UI},
    {keys::win3000, &A::youwin, 3000, &A::win3000UI},
}};

void achievemanager::update() {
  engine::store& s = rt().store();
  youwinconti = s.has(keys::youwinconti) ? s.get_int(keys::youwinconti) : 0;
  youwin = s.has(keys::youwin) ? s.get_int(keys::youwin) : 0;
  // The comparison is inclusive: a streak of exactly 10 marks both the 5 and the 10 row.
  for (const mark& m : marks)
    if (this->*m.counter >= m.threshold) s.set_int(m.key, 1);
  // A mark stays earned when the streak later breaks; panels are never hidden.
  for (const mark& m : marks)
    if (s.has(m.key)) show_entity(*this, this->*m.panel, true);
}

}  // namespace game
