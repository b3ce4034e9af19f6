// Every class of the letter shooter, as the scenes and the console name them.
#include "letters/register_letters.h"

#include <array>
#include <string>
#include <utility>

#include "letters/craft.h"
#include "letters/cues.h"
#include "letters/cuevoice.h"
#include "letters/fiveletters.h"
#include "letters/gamemanager.h"
#include "letters/letters.h"
#include "letters/modebests.h"
#include "letters/nextring.h"
#include "letters/practicecues.h"
#include "letters/practicefinish.h"
#include "letters/score.h"
#include "letters/weapons.h"
#include "platform/runtime/registry.h"

namespace game {

namespace {

// Template settings held in an array member, registered one by one as
// PREFIX + number + SUFFIX ("a1UI", "obj3").
template <class C, class T, class B, std::size_t N>
void add_template_slots(engine::class_def<C>& def, std::array<T, N> B::*slots,
                        const std::string& prefix, const std::string& suffix) {
  // Names count from 1 while the array counts from 0: with prefix "a" and suffix "UI", k = 0
  // registers element 0 as "a1UI". N is deduced from the member, so resizing the array also
  // changes which names exist.
  for (std::size_t k = 0; k < N; ++k)
    def.setting_at(prefix + std::to_string(k + 1) + suffix, slots, k);
}

// Class-wide flags held in an array, registered as PREFIX + index for
// indices first..last.
template <class C, class S, std::size_t N>
void add_shared_flags(engine::class_def<C>& def, std::array<bool, N> S::*flags,
                      const std::string& prefix, std::size_t first, std::size_t last) {
  // Here the number in the name is the array index itself, with no shift: "i1" is element 1 and
  // element 0 gets no name. Because `last` is included, the array must hold at least last + 1
  // flags.
  for (std::size_t k = first; k <= last; ++k) def.shared_at(prefix + std::to_string(k), flags, k);
}

engine::class_info gamemanager_class() {
  using G = gamemanager;
  using S = gamemanager_state;
  engine::class_def<G> def("gamemanager");
  // Other classes work through this shared state: spownshoot switches timeon, itemuse lowers
  // bombCount and raises bombOn, and bombused::reset sets kananum. score::update derives its
  // points from two of these values: kananum 10 and kananum2 2 give 10 + 46 * 2 = 102.
  def.shared("bombOn", &S::bombOn)
      .shared("playerHit", &S::playerHit)
      .shared("bombCount", &S::bombCount)
      .shared("waveon", &S::waveon)
      .shared("timeon", &S::timeon)
      .shared("kananum2", &S::kananum2)
      .shared("finishok", &S::finishok)
      .shared("playerposition", &S::playerposition)
      .shared("kananum", &S::kananum);
  add_shared_flags(def, &S::cell_taken, "i", 1, board_slots);
  // Starts at 2, so no "a1" flag is registered. The bare "a2" style of name stays distinct from
  // the "a2UI" style used for the templates below.
  add_shared_flags(def, &S::letter_placed, "a", 2, board_slots);
  def.field("i", &G::i).setting("wave", &G::wave).setting("finish", &G::finish);
  add_template_slots(def, &G::letterUI, "a", "UI");
  return def.build();
}

// Registers names much like gamemanager's, but over its own state struct and with five_cells as
// the last index. Its kananum is a separate counter: score::update reads the one in
// gamemanager_state.
engine::class_info gamemanager2_class() {
  using G = gamemanager2;
  using S = gamemanager2_state;
  engine::class_def<G> def("gamemanager2");
  def.shared("kananum", &S::kananum);
  add_shared_flags(def, &S::cell_taken, "i", 1, five_cells);
  add_shared_flags(def, &S::letter_placed, "a", 2, five_cells);
  def.field("i", &G::i).setting("finish", &G::finish);
  add_template_slots(def, &G::letterUI, "a", "UI");
  return def.build();
}

// SpawnObj takes its slot as a template argument, so a run-time loop could not name the instances.
// The pack K supplies the numbers at compile time instead: K = 0 registers SpawnObj<1> as
// "SpawnObj1", and the comma fold keeps the operations in ascending order.
template <std::size_t... K>
engine::class_info abcgen10_class(std::index_sequence<K...>) {
  using A = abcgen10;
  engine::class_def<A> def("abcgen10");
  // Settings in declared order: obj1..obj10 before interval.
  add_template_slots(def, &A::obj, "obj", "");
  def.setting("interval", &A::interval);
  (def.op("SpawnObj" + std::to_string(K + 1), &A::template SpawnObj<static_cast<int>(K + 1)>), ...);
  return def.build();
}

// Registers one numbered letter class; letter<3> becomes "a3". L::armed is tested with if
// constexpr, so the branch not taken is never instantiated and a plain letter needs no Shoot.
template <int N>
void register_letter(engine::registry& r) {
  using L = letter<N>;
  engine::class_def<L> def("a" + std::to_string(N));
  if constexpr (L::armed) {
    def.setting("obj2", &armed_letter_fields::obj2)
        .setting("item", &armed_letter_fields::item)
        .field("i", &armed_letter_fields::i)
        .field("t", &armed_letter_fields::t)
        .setting("enemyShot", &armed_letter_fields::enemyShot)
        .op("Shoot", &L::Shoot);
  } else {
    // The name "obj2" is the same for both kinds of letter, but the member comes from a different
    // struct, so a change to one must be matched in the other to keep the name common.
    def.setting("obj2", &plain_letter_fields::obj2);
  }
  r.add(def.build());
}

// The sequence starts at 0 and class numbers at 1, hence N + 1.
template <int... N>
void register_all_letters(engine::registry& r, std::integer_sequence<int, N...>) {
  (register_letter<N + 1>(r), ...);
}

}  // namespace

void register_letters(engine::registry& r) {
  r.add(gamemanager_class());
  r.add(engine::class_def<practicecues>("practicecues").build());
  r.add(engine::class_def<nextring>("nextring").setting("ring", &nextring::ring).build());
  r.add(engine::class_def<catchnote>("catchnote")
            .setting("note", &catchnote::note)
            .setting("seconds", &catchnote::seconds)
            .field("pending", &catchnote::pending)
            .op("hide", &catchnote::hide)
            .build());
  {
    // The builder needs a name here because the numbered cue settings are added in a loop, which a
    // single chained expression cannot hold. They run from "cue1" to cue_parts and come before
    // thistime and best.
    engine::class_def<practicefinish> def("practicefinish");
    for (std::size_t k = 0; k < practicefinish::cue_parts; ++k)
      def.setting_at("cue" + std::to_string(k + 1), &practicefinish::cue, k);
    r.add(def.setting("thistime", &practicefinish::thistime)
              .setting("best", &practicefinish::best)
              .build());
  }
  // score and timer use the same three names for separate states, whole numbers here and floats in
  // timer. Raising pouse on one therefore leaves the other's flag down, though either one sets the
  // game speed to 0 on its next update.
  r.add(engine::class_def<score>("score")
            .shared("ti", &score_state::ti)
            .shared("time", &score_state::time)
            .shared("pouse", &score_state::pouse)
            .field("uiText", &score::uiText)
            .build());
  r.add(engine::class_def<timer>("timer")
            .shared("ti", &timer_state::ti)
            .shared("time", &timer_state::time)
            .shared("pouse", &timer_state::pouse)
            .build());
  r.add(engine::class_def<shooterbest>("shooterbest").field("best", &shooterbest::best).build());
  r.add(engine::class_def<practicebest>("practicebest")
            .field("best", &practicebest::best)
            .field("kept", &practicebest::kept)
            .build());
  r.add(engine::class_def<textwave>("textwave").field("uiText", &textwave::uiText).build());
  r.add(engine::class_def<chengetext>("chengetext").build());
  r.add(engine::class_def<chengecolor>("chengecolor").build());
  r.add(engine::class_def<cuevoice>("cuevoice")
            .setting("settle", &cuevoice::settle)
            .field("letter", &cuevoice::letter)
            .field("waiting", &cuevoice::waiting)
            .field("rested", &cuevoice::rested)
            .op("repeat", &cuevoice::repeat)
            .build());
  r.add(engine::class_def<cuelatin>("cuelatin").field("letter", &cuelatin::letter).build());
  // Has nothing of its own to register: its update reads score_state::time, which score::update
  // writes.
  r.add(engine::class_def<finalscore>("finalscore").build());

  // board_slots also sets the last index of gamemanager's flags, so changing it moves both the
  // flag names and the set of letter classes.
  register_all_letters(r, std::make_integer_sequence<int, board_slots>{});

  r.add(engine::class_def<moveablerange>("moveablerange").build());
  r.add(engine::class_def<playerup>("playerup").op("playerup1", &playerup::playerup1).build());
  r.add(engine::class_def<playerdown>("playerdown")
            .op("playerdown1", &playerdown::playerdown1)
            .build());
  // Writing 0 to time makes a shot due on the next update with the clock running. With 0.25 s
  // frames, the first fires and leaves 0.25, the second reaches 0.5 and resets to 0, and the third
  // fires again. The timeon flag that lets time advance is registered under gamemanager.
  r.add(engine::class_def<spownshoot>("spownshoot")
            .setting("obj1", &spownshoot::obj1)
            .shared("time", &spownshoot_state::time)
            .build());
  // The settings steer the motion and are only read by the shot's own code, while rb and sr are
  // overwritten in start(). An empty rb makes fixed_update return at once.
  r.add(engine::class_def<shotmove>("shotmove")
            .setting("speed", &shotmove::speed)
            .setting("gravity", &shotmove::gravity)
            .setting("nonVisibleAct", &shotmove::nonVisibleAct)
            .field("rb", &shotmove::rb)
            .field("sr", &shotmove::sr)
            .build());
  r.add(engine::class_def<shotbutton>("shotbutton").build());
  // playerHit is an operation here; gamemanager has a shared flag of the same name.
  r.add(engine::class_def<itemanddamage>("itemanddamage")
            .op("playercolor0", &itemanddamage::playercolor0)
            .op("playercolor1", &itemanddamage::playercolor1)
            .op("playerHit", &itemanddamage::playerHit)
            .build());
  r.add(engine::class_def<playerhititem>("playerhititem")
            .op("destroy", &playerhititem::destroy)
            .build());
  // bombshot schedules bombWaiting itself, 1 s after spending a bomb, to clear bombWait. Calling
  // bombWaiting sooner ends the wait early, but bombshot still refuses while bombOn is set.
  r.add(engine::class_def<itemuse>("itemuse")
            .field("bombWait", &itemuse::bombWait)
            .op("bombshot", &itemuse::bombshot)
            .op("bombWaiting", &itemuse::bombWaiting)
            .build());
  r.add(engine::class_def<bombnum>("bombnum").field("uiText", &bombnum::uiText).build());
  r.add(engine::class_def<bombused>("bombused").op("reset", &bombused::reset).build());
  r.add(engine::class_def<gameover>("gameover").build());
  // seconds is read once, in start(), so it has to be set before then; a later change does not
  // move the removal.
  r.add(engine::class_def<lifetime>("lifetime").setting("seconds", &lifetime::seconds).build());

  r.add(gamemanager2_class());
  // feeder_slots fixes how many SpawnObj operations exist, whereas the obj settings follow the
  // size of the obj array.
  r.add(abcgen10_class(std::make_index_sequence<feeder_slots>{}));
  r.add(engine::class_def<practicestart>("practicestart")
            .setting("lastletter", &practicestart::lastletter)
            .build());
}

}  // namespace game
