/*
 * Feeds, grows and evolves the pet. Food() takes one portion and puts a random kind in the shared
 * food request, which the spawner of that kind answers with a drop and clears. A drop that touches
 * the pet raises passenger2, worth 2 growth in the manager's update; a boarding is worth 1 and is
 * the step that hatches or evolves here.
 */
#include "extras/pet.h"

#include <algorithm>
#include <limits>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/labels.h"
#include "shell/ui.h"
#include "taxi/rideon.h"

namespace game {

namespace {

constexpr std::int32_t full_growth = 100;

std::int32_t guarded(const engine::store& s, const char* key) {
  return s.has(key) ? s.get_int(key) : 0;
}

// Growth stays a whole number even from a damaged store value.
std::int32_t grown(std::int32_t g, std::int32_t by) {
  std::int64_t n = std::int64_t{g} + by;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

// One evolution row: a pet of stage first..first+2 moves three stages on.
bool evolve_line(engine::store& s, std::int32_t first, std::int32_t& g, std::int32_t growth_after) {
  std::int32_t stage = s.get_int(keys::pet);
  // With first = 1, stages 1, 2 and 3 become 4, 5 and 6, so a pet keeps its line. Outside the row,
  // the store and g stay untouched.
  if (stage < first || stage > first + 2) return false;
  s.set_int(keys::pet, stage + 3);
  g = growth_after;
  return true;
}

}  // namespace

std::int32_t win_ratio(std::int32_t wins, std::int32_t losses) {
  // Summed in 64 bits so large counts cannot overflow. The division truncates: 2 wins and 1 loss
  // give 66.
  std::int64_t games = std::int64_t{wins} + losses;
  if (games == 0) return 0;
  return static_cast<std::int32_t>(std::int64_t{wins} * 100 / games);
}

void foodbutttonmanager::Food() {
  engine::store& s = rt().store();
  petfood = s.get_int(keys::petfood);
  set_label(*this, petfoods, label_text("PF:", petfood));
  if (petfood <= 0) return;
  shared<foodbutttonmanager_state>().food = rt().random().range(1, 4);
  s.set_int(keys::petfood, petfood - 1);
}

void foodbutttonmanager::update() {
  auto& growth = shared<foodbutttonmanager_state>().growth;
  engine::store& s = rt().store();
  petfood2 = s.get_int(keys::petfood);
  set_label(*this, petfoods, label_text("PF:", petfood2));
  youwin = guarded(s, keys::youwin);
  youlose = guarded(s, keys::youlose);
  growth = guarded(s, keys::growth);
  pet = guarded(s, keys::pet);

  // Stages 10 to 12 are final and take no more growth.
  if (pet <= 9) {
    if (shared<rideon2_state>().passenger2) {
      growth = grown(growth, 2);
      s.set_int(keys::growth, growth);
      shared<rideon2_state>().passenger2 = false;
    }
    if (shared<rideon_state>().passenger) {
      growth = grown(growth, 1);
      if (growth >= full_growth && !s.has(keys::pet)) {
        std::int32_t ratio = win_ratio(youwin, youlose);
        std::int32_t first = ratio <= 79 ? 1 : ratio <= 89 ? 2 : 3;
        s.set_int(keys::pet, first);
        growth = 0;
      }
      // Each evolution resets growth, so one boarding evolves at most once.
      if (growth >= full_growth) evolve_line(s, 1, growth, 0);
      if (growth >= full_growth) evolve_line(s, 4, growth, 0);
      // Stages 7 to 9 become final here, and growth is left at 100 so the label stays full.
      if (growth >= full_growth) evolve_line(s, 7, growth, full_growth);
      s.set_int(keys::growth, growth);
    }
  }

  set_label(*this, petgrowth, label_text("Growth:", growth, "/100"));
  // Cleared on every frame, also for a final pet, so no boarding is counted twice.
  shared<rideon_state>().passenger = false;

  // Read again because the steps above may have just stored a new stage, whose panel should show
  // this frame.
  bool hatched = s.has(keys::pet);
  if (hatched) pet = s.get_int(keys::pet);
  show_entity(*this, panels[0], !hatched);
  for (int k = 1; k < stages; ++k) show_entity(*this, panels[k], hatched && pet == k);
}

template <int Kind>
void food_spawner<Kind>::update() {
  if (shared<foodbutttonmanager_state>().food != Kind) return;
  const engine::template_ref* kinds[] = {&obj0, &obj1, &obj2};
  std::int32_t r = rt().random().range(1, 4);
  spawn(*kinds[r - 1], owner().position(), owner().rotation());
  shared<foodbutttonmanager_state>().food = 0;
}

// The template's body is in this file, so the kinds used elsewhere must be instantiated here.
template class food_spawner<2>;
template class food_spawner<3>;

void rideon2::on_trigger(engine::entity& other) {
  if (other.tag() != "pet") return;
  shared<rideon2_state>().passenger2 = true;
  owner().remove();
}

}  // namespace game
