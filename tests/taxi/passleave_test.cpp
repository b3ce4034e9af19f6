// A passenger that has drifted out of sight for good leaves the stage, so a
// run that never ends holds about what is on screen; one still in sight, or
// off screen on a side it is not drifting to, stays.
#include <algorithm>
#include <cstdio>

#include "letters/gamemanager.h"
#include "taxi/generators.h"
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

// The view is 16/9 x 1 units about the origin (x from -0.889 to 0.889); every
// passenger is 0.1 units square.
std::string passenger(const std::string& name, float x, float y, const std::string& mover) {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
         std::to_string(y) +
         R"(], "sprite": {"art": "none", "size": [0.1, 0.1]},
     "body": {"type": "kinematic", "gravity_scale": 0},
     "colliders": [{"box": [0.1, 0.1], "sensor": true}],
     "components": [)" +
         mover + R"(, {"class": "passleave"}]})";
}

TEST_F(stage, a_passenger_goes_only_once_wholly_past_the_edge_it_drifts_to) {
  struct row {
    const char* name;
    float x, y;
    const char* mover;
    bool stays;
  };
  const row rows[] = {
      {"just_in_on_the_left", -0.88f, 0.0f, R"({"class": "passmove"})",
       true},  // its edge still shows
      {"past_the_left", -0.95f, 0.0f, R"({"class": "passmove"})", false},
      {"past_the_right", 0.95f, 0.0f, R"({"class": "passmove"})", true},  // never came in, asleep
      {"below_falling", 0.0f, -0.6f, R"({"class": "passmove", "gravity": 0.1})", false},
      {"below_level", 0.0f, -0.6f, R"({"class": "passmove"})", true},  // not drifting down
      {"above_falling", 0.0f, 0.6f,
       R"({"class": "passmove", "gravity": 0.1, "nonVisibleAct": true})", true},
      {"past_the_left_no_mover", -1.5f, 0.0f, R"({"class": "destroy"})", true},
  };
  std::string scene = R"({"camera": {"center": [0, 0], "half_height": 0.5},
    "physics": {"scale": 10, "gravity": [0, 0]}, "entities": [)";
  for (const row& r : rows)
    scene += passenger(r.name, r.x, r.y, r.mover) + (&r == std::end(rows) - 1 ? "" : ",");
  load(scene + "]}");
  frames(40);  // 0.8 s: one look each
  for (const row& r : rows) EXPECT_EQ(rt->find_by_name(r.name) != nullptr, r.stays) << r.name;
}

// One passenger crosses the whole view: it is there on every frame it can be
// seen, and gone within a second of leaving it.
TEST_F(stage, a_passenger_in_sight_is_never_removed) {
  const auto saved = shared<game::gamemanager_state>().kananum2;
  shared<game::gamemanager_state>().kananum2 =
      30;  // 0.8 units a second: across in a little over 2 s
  load(R"({"camera": {"center": [0, 0], "half_height": 0.5},
    "physics": {"scale": 10, "gravity": [0, 0]}, "entities": [)" +
       passenger("walker", 0.85f, 0.0f, R"({"class": "passmove"})") + "]}");
  double left_sight_at = -1;
  for (int f = 0; f < 250; ++f) {
    rt->frame(0.02);
    engine::entity* e = rt->find_by_name("walker");
    if (left_sight_at < 0) {
      ASSERT_NE(e, nullptr) << "removed while in sight at " << rt->now() << " s";
      if (!e->visible_on_screen()) left_sight_at = rt->now();
    } else if (rt->now() > left_sight_at + 1.0) {
      EXPECT_EQ(e, nullptr);
    }
  }
  EXPECT_GT(left_sight_at, 2.0);
  shared<game::gamemanager_state>().kananum2 = saved;
}

// The busiest district kept going for twenty minutes of game time, the clock
// set going again whenever the run halts: what is alive stays about what is
// on screen, instead of growing by every passenger that ever passed.
TEST_F(stage, a_long_run_holds_about_what_is_on_screen) {
  load_scene("kabukityou");
  std::size_t most_early = 0, most_late = 0;
  for (int f = 0; f < 20 * 60 * 50; ++f) {
    rt->frame(0.02);
    if (rt->speed() == 0.0f) rt->set_speed(1.0f);
    const std::size_t n = rt->entities_in_order().size();
    std::size_t& most = rt->now() < 300 ? most_early : most_late;
    most = std::max(most, n);
  }
  std::printf("live entities: at most %zu in the first 5 minutes, %zu after\n", most_early,
              most_late);
  EXPECT_LT(most_late, 120u);
  EXPECT_LE(most_late, most_early + 10);
}

}  // namespace

// The districts' cones drift out of the view like every other passenger and
// leave it the same way: a stage kept going (here behind its result panel,
// its clock held running) keeps about what is on screen, not every cone it
// ever laid (about eight a minute).
TEST_F(stage, the_districts_cones_leave_once_out_of_sight) {
  for (const char* district : {"asakusa", "asakusanight"}) {
    load_scene(district);
    // The run has ended: the taxi is gone and runs over nothing.
    rt->find_by_name("player")->remove();
    int most = 0;
    for (int f = 0; f < 4 * 60 * 50; ++f) {
      rt->set_speed(1.0f);
      rt->frame(0.02);
      int cones = 0;
      for (const engine::entity* e : rt->entities_in_order())
        cones += e->name() == "taxi_cone(Clone)";
      most = std::max(most, cones);
    }
    EXPECT_LE(most, 8) << district << ": cones pile up";
    EXPECT_GT(most, 0) << district << ": no cone was laid";
  }
}
