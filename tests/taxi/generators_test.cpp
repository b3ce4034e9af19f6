// Generators' timetables, the drift of passengers and their lifetime.
#include "taxi/generators.h"

#include <algorithm>

#include "letters/gamemanager.h"
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

// Templates A, B, C: plain markers, so spawned copies can be counted by name.
std::string generator_scene(const std::string& component) {
  // The component text is pasted in as raw JSON, so a test can choose any generator class and its
  // settings. The generator stands at x = 1, off the origin, so a copy that ignored its position
  // would be noticed.
  return R"({"templates": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
             "entities": [{"name": "gen", "position": [1, 0], "components": [)" +
         component + "]}]}";
}

// Counts the copies present now, by exact name, so the total equals the number spawned only while
// nothing removes them. The templates here are bare markers with no component that could do so.
int copies(engine::runtime& rt, const std::string& name) {
  int n = 0;
  for (engine::entity* e : rt.entities_in_order())
    if (e->name() == name + "(Clone)") ++n;
  return n;
}

// Game time in whole steps of 0.02 s, so timetable moments fall on frames.
void run_seconds(engine::runtime& rt, double s) {
  // Adding 0.5 before the cast rounds to the nearest frame. A difference such as 45.1 - 44.9 may
  // come out just under 0.2, and plain truncation would then run 9 frames instead of 10.
  for (int i = 0, n = static_cast<int>(s * 50 + 0.5); i < n; ++i) rt.frame(0.02);
}

TEST_F(stage, passgen3_keeps_its_default_timetable) {
  load(generator_scene(R"({"class": "passgen3", "obj0": "#A", "obj1": "#B", "obj2": "#C"})"));
  // At each moment: copies of A, B and C so far.
  struct row {
    double at;
    int a, b, c;
  };
  double now = 0;
  // The rows must be in ascending time, as each one runs only the difference from the row before.
  // The pairs 44.9/45.1 and 74.9/75.1 close in on A's first and second copy, 30 seconds apart; by
  // 105.1 a third A has come, with a second B and C.
  for (row r : {row{44.9, 0, 0, 0}, row{45.1, 1, 0, 0}, row{55.1, 1, 1, 0}, row{65.1, 1, 1, 1},
                row{74.9, 1, 1, 1}, row{75.1, 2, 1, 1}, row{105.1, 3, 2, 2}}) {
    run_seconds(*rt, r.at - now);
    now = r.at;
    EXPECT_EQ(copies(*rt, "A"), r.a) << r.at;
    EXPECT_EQ(copies(*rt, "B"), r.b) << r.at;
    EXPECT_EQ(copies(*rt, "C"), r.c) << r.at;
  }
  engine::entity* a = rt->find_by_name("A(Clone)");
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->position().x, 1);  // at the generator
}

TEST_F(stage, passgen_spawns_every_interval_and_a_frozen_clock_holds_the_timetable) {
  // With an interval of 1 the copies come at 1, 2 and 3 seconds, so 3.1 seconds give three and
  // none at time zero.
  load(generator_scene(R"({"class": "passgen", "obj": "#A", "interval": 1})"));
  run_seconds(*rt, 3.1);
  EXPECT_EQ(copies(*rt, "A"), 3);
  // Frames still run at speed 0, 500 of them here, but they add no game time, so the fourth copy
  // is neither made now nor made up for later.
  rt->set_speed(0);
  run_seconds(*rt, 10);
  EXPECT_EQ(copies(*rt, "A"), 3);
  rt->set_speed(1);
  run_seconds(*rt, 0.8);  // 3.9 s of game time
  EXPECT_EQ(copies(*rt, "A"), 3);
  run_seconds(*rt, 0.2);
  EXPECT_EQ(copies(*rt, "A"), 4);
}

TEST_F(stage, passgen2560_starts_late_and_repeats_each_fifty_seconds) {
  load(generator_scene(R"({"class": "passgen2560", "obj1": "#A", "obj2": "#B", "obj60": "#C"})"));
  // The steps add up to 25.4, 25.6, 26.6 and 74.1 seconds. The first A must fall between the first
  // two, and B between the second and third.
  run_seconds(*rt, 25.4);
  EXPECT_EQ(copies(*rt, "A"), 0);
  run_seconds(*rt, 0.2);
  EXPECT_EQ(copies(*rt, "A"), 1);
  EXPECT_EQ(copies(*rt, "B"), 0);
  run_seconds(*rt, 1);  // 26.6
  EXPECT_EQ(copies(*rt, "B"), 1);
  run_seconds(*rt, 47.5);  // 74.1: the 60th entry is 74
  EXPECT_EQ(copies(*rt, "C"), 1);
  EXPECT_EQ(copies(*rt, "A"), 1);  // its repeat at 75.5 is still ahead
}

TEST(generator_table, every_class_has_a_first_delay_for_each_template) {
  for (const game::generator_row& row : game::generator_table()) {
    // Rows with a negative first_number are left out of both checks.
    if (row.first_number < 0) continue;
    EXPECT_EQ(row.firsts.size(), row.templates) << row.cls;
    // Equal neighbours pass, since is_sorted only refuses a delay smaller than the one before it.
    EXPECT_TRUE(std::is_sorted(row.firsts.begin(), row.firsts.end())) << row.cls;
  }
}

// World gravity and both gravity scales are zero, so any movement comes from passmove itself, and
// its own "gravity" of 0.01 gives the downward speed. "near" lies inside the view and "far" well
// outside it.
const char* drift_scene = R"({
  "camera": {"center": [0, 0], "half_height": 0.5},
  "physics": {"scale": 10, "gravity": [0, 0]},
  "entities": [
    {"name": "near", "position": [0.2, 0], "sprite": {"art": "none", "size": [0.1, 0.1]},
     "body": {"type": "dynamic", "gravity_scale": 0},
     "colliders": [{"box": [0.1, 0.1], "sensor": true}],
     "components": [{"class": "passmove", "gravity": 0.01}]},
    {"name": "far", "position": [3, 0], "sprite": {"art": "none", "size": [0.1, 0.1]},
     "body": {"type": "dynamic", "gravity_scale": 0},
     "colliders": [{"box": [0.1, 0.1], "sensor": true}],
     "components": [{"class": "passmove"}]}
  ]})";

TEST_F(stage, passengers_drift_faster_after_shooter_waves_and_sleep_off_screen) {
  // This state is shared beyond the scene, so the old value is kept here and put back on the last
  // line. The checks between are EXPECTs, which carry on after a failure and so still reach that
  // line.
  const auto saved = shared<game::gamemanager_state>().kananum2;
  shared<game::gamemanager_state>().kananum2 = 4;
  load(drift_scene);
  frames(51);  // one second of physics after the start
  engine::entity& n = named("near");
  EXPECT_NEAR(n.velocity().x, -0.15f, 1e-5f);
  EXPECT_NEAR(n.velocity().y, -0.01f, 1e-5f);
  // One second at -0.15 takes it from 0.2 to about 0.05; the tolerance leaves room for a frame
  // more or less.
  EXPECT_NEAR(n.position().x, 0.2f - 0.15f, 0.01f);
  EXPECT_NEAR(named("far").position().x, 3.0f, 1e-5f);  // off screen, asleep
  shared<game::gamemanager_state>().kananum2 = saved;
}

TEST_F(stage, destroy_removes_its_entity_after_five_seconds_of_game_time) {
  load(R"({"entities": [{"name": "piece", "components": [{"class": "destroy"}]}]})");
  run_seconds(*rt, 4.9);
  EXPECT_NE(rt->find_by_name("piece"), nullptr);
  rt->set_speed(0);
  run_seconds(*rt, 3);
  EXPECT_NE(rt->find_by_name("piece"), nullptr);
  rt->set_speed(1);
  // Game time is now 4.9 + 0.2 = 5.1 seconds. Had the three frozen seconds counted, the piece
  // would have gone before the clock was set running again.
  run_seconds(*rt, 0.2);
  EXPECT_EQ(rt->find_by_name("piece"), nullptr);
}

}  // namespace
