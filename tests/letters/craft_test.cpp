// The craft, its lanes, auto-fire, hits, pick-ups, bombs and the game-over
// sensor.
#include <cmath>

#include "letters_fixture.h"

namespace letters_test {
namespace {

using G = game::gamemanager;

// A craft with lane buttons, a bomb button and count, and a muzzle firing
// plain bolts that stay where they appear.
const char* craft_scene = R"({
  "templates": [{"name": "Bolt", "tag": "backseat"}],
  "entities": [
    {"name": "player", "position": [-7, 0], "sprite": {"art": "letters_craft", "size": [1.2, 0.8]},
     "body": {"type": "dynamic", "gravity_scale": 0}, "colliders": [{"box": [1, 0.6], "sensor": true}],
     "components": [{"class": "moveablerange"}, {"class": "itemanddamage"}],
     "children": [{"name": "Muzzle", "position": [0.7, 0], "components": [{"class": "spownshoot", "obj1": "#Bolt"}]}]},
    {"name": "Up", "components": [{"class": "playerdown"}]},
    {"name": "Down", "components": [{"class": "playerup"}]},
    {"name": "Bomb", "components": [{"class": "itemuse"}]},
    {"name": "BombCount", "label": {"text": ""}, "components": [{"class": "bombnum"}]},
    {"name": "Hazard", "tag": "enemyShot", "position": [0, -20]},
    {"name": "Pickup", "tag": "Item", "position": [0, -20], "components": [{"class": "playerhititem"}]},
    {"name": "Sensor", "position": [0, 20], "components": [{"class": "gameover"}]},
    {"name": "Floor", "tag": "ground", "position": [0, 30]}
  ]})";

// Fixture over a small scene with the craft, its buttons, a hazard, a pick-up and the game-over
// sensor. There is no board here, so the shared state is reset by hand before the load. Tests
// press buttons through op(), report contacts themselves and step frames, because lanes, blinking
// and removals take effect in the components' frame steps.
class craft : public shooter {
 protected:
  void SetUp() override {
    shooter::SetUp();
    G::reset_state(shared<game::gamemanager_state>());  // as the board's start would leave it
    load_json("mainstage", craft_scene);
  }
  void op(const std::string& cls, const std::string& name) {
    // Calls the operation on the first component of that class, as a press of its button would. A
    // failed assertion leaves op() only, and the test goes on.
    ASSERT_TRUE(rt->run_op(*rt->first_component(cls), name)) << cls << "." << name;
  }
  // The blink changes the sprite's alpha, so above 0 means drawn.
  float alpha() { return find("player")->color().a; }
};

TEST_F(craft, lane_buttons_stop_at_lanes_1_and_7_and_the_craft_follows_at_the_next_step) {
  struct row {
    int lane;
    const char* cls;
    const char* op;
    int after;
  };
  // playerup1 raises the lane number and playerdown1 lowers it, and higher lanes have smaller y:
  // lane 2 is at 2.4 and lane 7 at -3.6. The rows at 7 and 1 check that the number stops there.
  for (row r : {row{4, "playerup", "playerup1", 5}, row{7, "playerup", "playerup1", 7},
                row{4, "playerdown", "playerdown1", 3}, row{1, "playerdown", "playerdown1", 1}}) {
    shared<game::gamemanager_state>().playerposition = r.lane;
    op(r.cls, r.op);
    EXPECT_EQ(shared<game::gamemanager_state>().playerposition, r.after) << r.lane << " " << r.op;
  }
  frames(1);  // the craft's start
  // Only the number is set here; the craft moves to its lane in the frame that follows, with x
  // unchanged.
  shared<game::gamemanager_state>().playerposition = 2;
  frames(1);
  EXPECT_EQ(find("player")->position().x, -7.0f);
  EXPECT_EQ(find("player")->position().y, 2.4f);
  shared<game::gamemanager_state>().playerposition = 7;
  frames(1);
  EXPECT_EQ(find("player")->position().y, -3.6f);
  shared<game::gamemanager_state>().playerposition = 9;  // no such lane: the craft stays
  frames(1);
  EXPECT_EQ(find("player")->position().y, -3.6f);
}

TEST_F(craft, auto_fire_leaves_every_0_3_s_of_frames) {
  struct row {
    double dt;
    std::vector<int> firing;
  };
  // The first frame fires at once. After that 0.3 s is three frames of 0.1 or six frames of 0.05,
  // so the spacing follows time and not the number of frames.
  for (const row& r : {row{0.1, {0, 3, 6, 9}}, row{0.05, {0, 6, 12, 18}}}) {
    fresh(1);
    G::reset_state(shared<game::gamemanager_state>());
    load_json("mainstage", craft_scene);
    std::vector<int> firing;
    int before = 0;
    for (int f = 0; f < 20; ++f) {
      rt->frame(r.dt);
      // A bolt stays where it appears, so a higher count means that this very frame fired.
      if (count("Bolt") > before) firing.push_back(f);
      before = count("Bolt");
    }
    // Twenty frames of 0.1 hold more than four shots, so both runs are cut to their first four.
    // The min keeps resize from padding a shorter list with zeros, which would read as shots in
    // frame 0.
    firing.resize(std::min<std::size_t>(firing.size(), 4));
    EXPECT_EQ(firing, r.firing) << "frame time " << r.dt;
  }
}

TEST_F(craft, no_shot_leaves_while_the_clock_is_frozen) {
  frames(1);
  ASSERT_EQ(count("Bolt"), 1);
  frames(1);
  // Freeze exactly when the cycle stands at 0 again.
  while (shared<game::spownshoot_state>().time != 0.0f) frames(1);
  const int frozen = count("Bolt");
  // Frozen at the point where a shot is due, the strictest moment: the single frame after the
  // clock runs again must fire.
  rt->set_speed(0.0f);
  sounds();
  frames(100);
  EXPECT_EQ(count("Bolt"), frozen);
  EXPECT_FALSE(heard(sounds(), "effect Shoot"));
  rt->set_speed(1.0f);
  frames(1);
  EXPECT_EQ(count("Bolt"), frozen + 1);
}

TEST_F(craft, an_enemy_shot_blinks_the_craft_and_locks_the_lanes_for_1_s) {
  frames(1);
  shared<game::gamemanager_state>().playerposition = 4;
  rt->contact(*find("player"), *find("Hazard"), true);
  EXPECT_TRUE(heard(sounds(), "effect HitMe"));
  EXPECT_TRUE(shared<game::gamemanager_state>().playerHit);
  struct row {
    double at;  // seconds after the hit
    bool drawn;
  };
  double now = 0.0;
  // Hidden and drawn spells alternate every 0.3 s, starting hidden just after the hit. The samples
  // lie 0.01 s to either side of the changes at 0.3, 0.6 and 0.9.
  for (row r :
       {row{0.005, true}, row{0.02, false}, row{0.29, false}, row{0.31, true}, row{0.59, true},
        row{0.61, false}, row{0.89, false}, row{0.91, true}, row{0.99, true}}) {
    // The small margin absorbs rounding in the repeated sum of 0.005, which could otherwise add a
    // frame and sample too late.
    while (now < r.at - 1e-9) {
      rt->frame(0.005);
      now += 0.005;
    }
    EXPECT_EQ(alpha() > 0.0f, r.drawn) << "at " << r.at;
    op("playerup", "playerup1");
    op("playerdown", "playerdown1");
    EXPECT_EQ(shared<game::gamemanager_state>().playerposition, 4) << "at " << r.at;
  }
  // This frame takes the time past 1 s, which ends both the blink and the lock.
  frames(1);
  EXPECT_FALSE(shared<game::gamemanager_state>().playerHit);
  EXPECT_EQ(alpha(), 1.0f);  // back exactly where it was
  op("playerup", "playerup1");
  EXPECT_EQ(shared<game::gamemanager_state>().playerposition, 5);
}

TEST_F(craft, items_become_bombs_and_vanish_just_after_touching_the_craft) {
  frames(1);
  EXPECT_EQ(text_of("BombCount"), "0");
  // The pick-up counts at the contact itself, but its entity goes only in the next frame.
  rt->contact(*find("player"), *find("Pickup"), true);
  EXPECT_EQ(shared<game::gamemanager_state>().bombCount, 1);
  EXPECT_TRUE(heard(sounds(), "effect ItemGet"));
  EXPECT_FALSE(shared<game::gamemanager_state>().playerHit);
  frames(1);
  EXPECT_EQ(text_of("BombCount"), "1");
  EXPECT_EQ(find("Pickup"), nullptr);
}

TEST_F(craft, the_bomb_button_needs_a_bomb_and_refuses_presses_for_1_s) {
  // Without a bomb the press changes nothing, and it does not start the 1 s wait either: the press
  // just below is accepted straight away.
  op("itemuse", "bombshot");
  EXPECT_FALSE(shared<game::gamemanager_state>().bombOn);
  EXPECT_EQ(shared<game::gamemanager_state>().bombCount, 0);

  shared<game::gamemanager_state>().bombCount = 2;
  op("itemuse", "bombshot");
  EXPECT_TRUE(shared<game::gamemanager_state>().bombOn);
  EXPECT_EQ(shared<game::gamemanager_state>().bombCount, 1);
  shared<game::gamemanager_state>().bombOn = false;  // as the last letter would lower it
  // Halfway through the wait, a press with one bomb left is refused and the bomb is kept.
  run(0.5);
  op("itemuse", "bombshot");
  EXPECT_FALSE(shared<game::gamemanager_state>().bombOn);
  EXPECT_EQ(shared<game::gamemanager_state>().bombCount, 1);
  // 0.5 + 0.52 = 1.02 s after the accepted press. The refused one did not restart the wait, or
  // this press would come only 0.52 s into it.
  run(0.52);
  op("itemuse", "bombshot");
  EXPECT_TRUE(shared<game::gamemanager_state>().bombOn);
  EXPECT_EQ(shared<game::gamemanager_state>().bombCount, 0);
}

TEST_F(craft, bomb_casualties_vanish_while_the_bomb_is_raised) {
  // The j delimiter is needed because the name "t (28)" contains a parenthesis followed by a
  // quote, which would end a plain raw string early.
  load_json("mainstage", R"j({"entities": [
    {"name": "Shot", "components": [{"class": "bombused"}]},
    {"name": "t (28)", "components": [{"class": "bombused"}]}]})j");
  // A frame with no bomb raised first, to show that the entities do not vanish by themselves.
  frames(1);
  EXPECT_NE(find("Shot"), nullptr);
  shared<game::gamemanager_state>().bombOn = true;
  frames(1);
  EXPECT_EQ(find("Shot"), nullptr);
  EXPECT_TRUE(shared<game::gamemanager_state>().bombOn);  // only the last letter lowers it
  // The entity named "t (28)" goes too, taking its pending reset with it.
  run(1.0);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 0);
}

TEST_F(craft, each_touch_of_ground_ends_the_run_again) {
  // finishok is already true on the second pass, yet the sound plays again: the flag does not
  // block a repeat.
  for (int k = 0; k < 2; ++k) {
    rt->contact(*find("Sensor"), *find("Floor"), true);
    const auto s = sounds();
    EXPECT_TRUE(heard(s, "effect GameOver")) << k;
    EXPECT_TRUE(shared<game::gamemanager_state>().finishok);
  }
  // The hazard does not carry the ground tag, so the sensor ignores it.
  rt->contact(*find("Sensor"), *find("Hazard"), true);
  EXPECT_FALSE(heard(sounds(), "effect GameOver"));
}

TEST_F(craft, shots_off_screen_stop_unless_told_to_go_on) {
  // Two shots start off the screen at x 30 and differ in nonVisibleAct, and the third starts in
  // view with the default speed.
  load_json("mainstage", R"({"entities": [
    {"name": "Off", "position": [30, 0], "sprite": {"art": "letters_shot", "size": [0.6, 0.2]},
     "body": {"type": "dynamic", "gravity_scale": 0}, "components": [{"class": "shotmove", "speed": 5}]},
    {"name": "Goes", "position": [30, 2], "sprite": {"art": "letters_shot", "size": [0.6, 0.2]},
     "body": {"type": "dynamic", "gravity_scale": 0},
     "components": [{"class": "shotmove", "speed": -5, "gravity": 1, "nonVisibleAct": true}]},
    {"name": "On", "position": [0, 0], "sprite": {"art": "letters_shot", "size": [0.6, 0.2]},
     "body": {"type": "dynamic", "gravity_scale": 0}, "components": [{"class": "shotmove"}]}]})");
  run(1.0);
  EXPECT_NEAR(find("Off")->position().x, 30.0f, 1e-4);
  // 30 - 5 * 1 s = 25, while gravity takes the height from 2 to about 1. The tolerance allows for
  // motion advanced in steps.
  EXPECT_NEAR(find("Goes")->position().x, 25.0f, 0.2);
  EXPECT_NEAR(find("Goes")->position().y, 1.0f, 0.2);
  // The default speed carries a shot off the screen, where it stops.
  const float stopped = find("On")->position().x;
  EXPECT_GT(stopped, 8.0f);
  run(1.0);
  // Compared exactly: once off the screen the shot must stand still, not just slow down.
  EXPECT_EQ(find("On")->position().x, stopped);
}

}  // namespace
}  // namespace letters_test
