// Every taxi component class, with its settings, fields, class-wide state
// and operations, in one list.
#include "taxi/register.h"

#include <utility>

#include "taxi/controls.h"
#include "taxi/fares.h"
#include "taxi/generators.h"
#include "taxi/hazards.h"
#include "taxi/jump.h"
#include "taxi/mencou.h"
#include "taxi/progress.h"
#include "taxi/results.h"
#include "taxi/rideon.h"
#include "taxi/runrecord.h"
#include "taxi/streetscroll.h"
#include "taxi/taxicues.h"
#include "taxi/teiichi.h"
#include "taxi/threats.h"
#include "taxi/touch.h"

namespace game {

namespace {

// Registers one pay class for each fare_table row. The comma fold runs left to right, so the
// classes are added in table order. K picks the class name, the flag's name and the flag's index
// together, which keeps the three in step when rows are moved.
template <std::size_t... K>
void add_pay(engine::registry& r, std::index_sequence<K...>) {
  (r.add(engine::class_def<pay<K>>(fare_table[K].cls)
             .shared_at(fare_table[K].flag, &backseat_flags<fare_table>::flag, K)
             .build()),
   ...);
}

// The same scheme over touch_table. backseat_flags takes the table as its template argument, so an
// index here refers to a touch row and has no relation to the pay row of the same number.
template <std::size_t... K>
void add_touch(engine::registry& r, std::index_sequence<K...>) {
  (r.add(engine::class_def<touch<K>>(touch_table[K].cls)
             .shared_at(touch_table[K].flag, &backseat_flags<touch_table>::flag, K)
             .build()),
   ...);
}

// Registers generator K from its table row. Each template gets one setting and one spawn
// operation, both made from the same 0-based index, so a row with three templates yields three of
// each.
template <std::size_t K>
void add_generator(engine::registry& r) {
  using G = generator<K>;
  // K selects the row and the class alike, so the table's order must match the aliases in
  // generators.h: passgen10 is generator<6>, so its row has to be at index 6. The span is indexed
  // without a bounds check, so the table needs at least generator_count rows.
  const generator_row& row = generator_table()[K];
  engine::class_def<G> def(row.cls);
  for (std::size_t i = 0; i < row.templates; ++i)
    def.setting_at(generator_field(row, i), &G::obj, i);
  def.setting("interval", &G::interval);
  // The spawn operations are appended to the built class_info because each carries its own index,
  // which the plain member pointers given to op() elsewhere cannot do.
  engine::class_info info = def.build();
  // The index is captured by value, since the loop variable is gone by the time an operation runs.
  // The static_cast is unchecked and relies on the operation being called on a component of this
  // very class.
  for (std::size_t i = 0; i < row.templates; ++i)
    info.ops.push_back({generator_op(row, i),
                        [i](engine::component& c) { static_cast<G&>(c).spawn_template(i); },
                        std::nullopt});
  r.add(std::move(info));
}

// The caller sizes the sequence with generator_count, not with the table's length, so a new row
// stays unregistered until that constant is raised too.
template <std::size_t... K>
void add_generators(engine::registry& r, std::index_sequence<K...>) {
  (add_generator<K>(r), ...);
}

// Returns the definition unbuilt so that the caller can add to it, as jump5 does with its slider.
// The members belong to jump_base and are reached through J, so one template serves all three jump
// classes.
template <class J>
engine::class_def<J> jump_fields(const char* name) {
  engine::class_def<J> d(name);
  d.setting("MAX_JUMP_COUNT", &J::MAX_JUMP_COUNT)
      .setting("force", &J::force)
      .field("jumpCount", &J::jumpCount)
      .field("isJump", &J::isJump);
  return d;
}

// All four members live in result_base, so every result class exposes the same names and differs
// only in the class name taken from its row.
template <std::size_t... K>
void add_results(engine::registry& r, std::index_sequence<K...>) {
  (r.add(engine::class_def<resultgame<K>>(result_table[K].cls)
             .field("highScore", &result_base::highScore)
             .setting("resultscore", &result_base::resultscore)
             .setting("bestscore", &result_base::bestscore)
             .setting("resultUI", &result_base::resultUI)
             .build()),
   ...);
}

// The eight best fares (and, on the board, their labels) in declared order.
template <class C>
void add_best_pairs(engine::class_def<C>& def, const char* prefix, bool with_labels) {
  // The first name has no number and the rest count from 2: with the prefix "highScore", k = 0
  // gives highScore, k = 1 gives highScore2 and k = 7 gives highScore8.
  for (std::size_t k = 0; k < 8; ++k) {
    const std::string n = k == 0 ? "" : std::to_string(k + 1);
    def.field_at(std::string(prefix) + n, &C::best, k);
    // Has to be decided at compile time: twaelui has no labels member, so naming &C::labels under
    // a plain if would not compile for it.
    if constexpr (requires(C c) { c.labels; }) {
      if (with_labels) def.setting_at("bestscore" + n, &C::labels, k);
    }
  }
}

}  // namespace

// Pairs text names with member pointers. The scenes and the console go by the text, so a C++
// member can be renamed freely, while a changed string no longer matches them. Entries made with
// shared point into a class-wide state struct, the others into the single component.
void register_taxi(engine::registry& r) {
  add_pay(r, std::make_index_sequence<fare_table.size()>{});
  r.add(engine::class_def<scocou>("scocou")
            .setting("moneyUI", &scocou::moneyUI)
            .setting("backmoneyUI", &scocou::backmoneyUI)
            .field("mtime", &scocou::mtime)
            .field("btime", &scocou::btime)
            .shared("moneyui", &scocou_state::moneyui)
            .shared("backmoneyui", &scocou_state::backmoneyui)
            .setting("money", &scocou::money)
            .setting("bmoney", &scocou::bmoney)
            .shared("score", &scocou_state::score)
            .build());

  add_touch(r, std::make_index_sequence<touch_table.size()>{});
  // cryUI and cryui differ only in case, as do smileUI and smileui: the first is the panel's
  // handle, the second the class-wide flag that it is up. count is the starting value that start()
  // copies into mencount.
  r.add(engine::class_def<mencou>("mencou")
            .shared("mencount", &mencou_state::mencount)
            .setting("count", &mencou::count)
            .shared("pouse", &mencou_state::pouse)
            .setting("cryUI", &mencou::cryUI)
            .field("crytime", &mencou::crytime)
            .shared("cryui", &mencou_state::cryui)
            .setting("smileUI", &mencou::smileUI)
            .field("smiletime", &mencou::smiletime)
            .shared("smileui", &mencou_state::smileui)
            .build());
  // Uses the names mencount and pouse again, but bound to oldtaximen_state, so these values are
  // separate from those of mencou.
  r.add(engine::class_def<oldtaximen>("oldtaximen")
            .shared("mencount", &oldtaximen_state::mencount)
            .shared("pouse", &oldtaximen_state::pouse)
            .build());
  // The pause panel, continue and refill around a halted run, and the reset dialog.
  r.add(engine::class_def<pouseui>("pouseui").setting("pouseUI", &pouseui::pouseUI).build());
  r.add(engine::class_def<unpouse>("unpouse")
            .setting("contiUI", &unpouse::contiUI)
            .op("unpou", &unpouse::unpou)
            .build());
  r.add(engine::class_def<mentalup>("mentalup")
            .field("playtoken", &mentalup::playtoken)
            .op("menup", &mentalup::menup)
            .build());
  r.add(engine::class_def<resetuibutton>("resetuibutton")
            .setting("resetUI", &resetuibutton::resetUI)
            .setting("rankUI", &resetuibutton::rankUI)
            .op("resetbutton", &resetuibutton::resetbutton)
            .build());
  // Its operation has the same name as that of resetuibutton, so only the class tells the two
  // apart.
  r.add(engine::class_def<resetaccept>("resetaccept")
            .setting("resetUI", &resetaccept::resetUI)
            .setting("rankUI", &resetaccept::rankUI)
            .op("resetbutton", &resetaccept::resetbutton)
            .build());
  r.add(engine::class_def<resetcancel>("resetcancel")
            .setting("resetUI", &resetcancel::resetUI)
            .setting("rankUI", &resetcancel::rankUI)
            .op("resetcancelbutton", &resetcancel::resetcancelbutton)
            .build());

  add_generators(r, std::make_index_sequence<generator_count>{});
  r.add(engine::class_def<passmove>("passmove")
            .field("speed", &passmove::speed)
            .setting("gravity", &passmove::gravity)
            .setting("nonVisibleAct", &passmove::nonVisibleAct)
            .field("rb", &passmove::rb)
            .field("sr", &passmove::sr)
            .build());
  r.add(engine::class_def<teiichi>("teiichi").build());
  r.add(engine::class_def<lockui>("lockui")
            .setting("entry", &lockui::entry)
            .setting("lockUI", &lockui::lockUI)
            .build());
  r.add(engine::class_def<passgoal>("passgoal")
            .setting("goal", &passgoal::goal)
            .setting("opens", &passgoal::opens)
            .setting("milestone", &passgoal::milestone)
            .build());
  r.add(engine::class_def<resultnews>("resultnews")
            .setting("news", &resultnews::news)
            .setting("progress", &resultnews::progress)
            .setting("best", &resultnews::best)
            .setting("milestone", &resultnews::milestone)
            .setting("goal", &resultnews::goal)
            .setting("opens", &resultnews::opens)
            .build());
  // The repeating look is found by name, so this string must stay in step with the name used to
  // repeat it.
  r.add(engine::class_def<passleave>("passleave").op("leave", &passleave::leave).build());
  r.add(engine::class_def<destroy>("destroy").field("deleteTime", &destroy::deleteTime).build());

  // The three share names but not defaults: MAX_JUMP_COUNT starts at 3, 4 and 5 in turn, and force
  // at 400 for the first two but 1 for jump5, which charges it.
  r.add(jump_fields<jump>("jump").build());
  r.add(jump_fields<jump4>("jump4").build());
  r.add(jump_fields<jump5>("jump5").setting("slider", &jump5::slider).build());
  // rideon raises this flag and passcou lowers it once counted, so it normally stays up only
  // briefly.
  r.add(engine::class_def<rideon>("rideon").shared("passenger", &rideon_state::passenger).build());
  r.add(engine::class_def<passcou>("passcou").shared("count", &passcou_state::count).build());
  r.add(engine::class_def<runover>("runover").build());
  r.add(engine::class_def<deadzone>("deadzone").build());
  r.add(engine::class_def<playerdestroy>("playerdestroy").build());
  r.add(engine::class_def<taxicues>("taxicues").build());
  r.add(engine::class_def<threatcue>("threatcue").build());
  r.add(engine::class_def<moodnews>("moodnews")
            .setting("robbedUI", &moodnews::robbedUI)
            .setting("showtime", &moodnews::showtime)
            .block<mentality_news>()
            .build());
  r.add(engine::class_def<streetscroll>("streetscroll")
            .setting("depth", &streetscroll::depth)
            .setting("tile", &streetscroll::tile)
            .setting("drift", &streetscroll::drift)
            .build());
  // recorded is the latch that keeps a finished run from being added to the totals again each
  // frame; driven gathers game time until the result flag goes up.
  r.add(engine::class_def<runrecord>("runrecord")
            .field("recorded", &runrecord::recorded)
            .field("driven", &runrecord::driven)
            .build());

  add_results(r, std::make_index_sequence<result_table.size()>{});
  // Kept in a named variable because add_best_pairs extends the definition by reference before
  // build() is called.
  engine::class_def<highscore> board("highscore");
  add_best_pairs(board, "highScore", true);
  r.add(board.build());
  r.add(engine::class_def<selectui>("selectui")
            .setting("asakusanightUI", &selectui::asakusanightUI)
            .setting("shibakouenUI", &selectui::shibakouenUI)
            .setting("shibakouennaightresultUI", &selectui::shibakouennaightresultUI)
            .setting("ginzaresultUI", &selectui::ginzaresultUI)
            .setting("ginzanightresultUI", &selectui::ginzanightresultUI)
            .setting("kabukityouresultUI", &selectui::kabukityouresultUI)
            .setting("kabukityounightresultUI", &selectui::kabukityounightresultUI)
            .build());
  // Six handles for three milestones: each pair is revealed by one key.
  r.add(engine::class_def<taxiui>("taxiui")
            .setting("shibakouenUI", &taxiui::shibakouenUI)
            .setting("shibakouenUI2", &taxiui::shibakouenUI2)
            .setting("ginzaresultUI", &taxiui::ginzaresultUI)
            .setting("ginzaresultUI2", &taxiui::ginzaresultUI2)
            .setting("kabukityouresultUI", &taxiui::kabukityouresultUI)
            .setting("kabukityouresultUI2", &taxiui::kabukityouresultUI2)
            .build());
  // Exposes its fares under the same highScore names as the board. Passing false agrees with the
  // member check, which already leaves labels out for this class.
  engine::class_def<twaelui> gate("twaelui");
  gate.setting("twaelUI", &twaelui::twaelUI);
  add_best_pairs(gate, "highScore", false);
  r.add(gate.build());
}

}  // namespace game
