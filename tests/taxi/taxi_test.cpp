// The taxi: its three jumps, boarding, running over and the dead zone.
#include "taxi/jump.h"
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

// A taxi in the air (no gravity) above named and tagged road pieces.
std::string taxi_scene(const std::string& jump_component) {
  // Gravity is zero, so a velocity set by a jump stays put until the test reads it. The three road
  // pieces differ in name and tag, which lets a test tell which of them a jump component accepts
  // as a landing. The slider starts at 7, so a reset to 0 can be seen.
  return R"js({
    "physics": {"scale": 1, "gravity": [0, 0]},
    "entities": [
      {"name": "taxi", "position": [0, 0], "body": {"type": "dynamic", "mass": 1},
       "colliders": [{"box": [1, 0.5]}],
       "components": [)js" +
         jump_component + R"js(, {"class": "playerdestroy"}],
       "children": [{"name": "seat", "tag": "backseat", "colliders": [{"box": [0.4, 0.3], "sensor": true}]}]},
      {"name": "asphalt", "position": [0, -5], "colliders": [{"box": [4, 1]}]},
      {"name": "asphalt(Clone)", "position": [5, -5], "colliders": [{"box": [4, 1]}]},
      {"name": "piece", "tag": "ground", "position": [10, -5], "colliders": [{"box": [4, 1]}]},
      {"name": "charge", "ui": {"size": [300, 30]}, "slider": {"min": 0, "max": 2000, "value": 7}}
    ]})js";
}

class taxi : public stage {
 protected:
  // A press and a release within one frame.
  void tap() {
    // Down and up are set together without held, the shortest press the input can express.
    engine::input_events ev;
    ev.pointer_down = true;
    ev.pointer_up = true;
    rt->set_input(ev);
    frames(1);
    // The input is cleared for a second frame, so the next tap() counts as a new press.
    no_input();
    frames(1);
  }
};

// Contacts are handed to the runtime directly, so landing is tested without the taxi having to
// fall onto the road.
TEST_F(taxi, jump_allows_three_air_jumps_until_it_lands_on_asphalt) {
  load(taxi_scene(R"js({"class": "jump", "force": 400})js"));
  frames(1);
  auto& j = first<game::jump>();
  engine::entity& car = named("taxi");
  tap();
  EXPECT_EQ(j.jumpCount, 1);
  // Force 400 over one 0.02 s step on 1 kg: 8 units/s up, from rest.
  EXPECT_NEAR(car.velocity().y, 8.0f, 0.01f);
  // Were the jump's push added to the fall, the result would be 8 - 3 = 5; reading 8 shows that
  // the old vertical speed is dropped first.
  car.set_velocity({0, -3});
  tap();
  EXPECT_NEAR(car.velocity().y, 8.0f, 0.01f);  // a mid-air jump cancels the fall
  // These are the third and fourth taps since the start; the fourth is refused and the count stays
  // at 3.
  tap();
  tap();
  EXPECT_EQ(j.jumpCount, 3);
  // Neither the cloned name nor the ground tag counts as a landing for this component: only the
  // exact name resets it.
  rt->contact(car, named("asphalt(Clone)"), false);
  rt->contact(car, named("piece"), false);
  EXPECT_EQ(j.jumpCount, 3);
  rt->contact(car, named("asphalt"), false);
  EXPECT_EQ(j.jumpCount, 0);
  tap();
  EXPECT_EQ(j.jumpCount, 1);
}

TEST_F(taxi, several_taps_before_one_physics_step_make_one_jump) {
  load(taxi_scene(R"js({"class": "jump4"})js"));
  frames(1);
  auto& j = first<game::jump4>();
  // Three press and release pairs take 3 x 0.006 = 0.018 s, less than one 0.02 s step, so the
  // presses can only be remembered, not yet acted on.
  for (int i = 0; i < 3; ++i) {
    tap_down();
    rt->frame(0.003);  // no physics step yet
    tap_up();
    rt->frame(0.003);
  }
  no_input();
  // Now a physics step runs and the remembered presses become a single jump.
  frames(2);
  EXPECT_EQ(j.jumpCount, 1);
  // One jump is already used, so five more taps would give 6; the count stops at 4.
  for (int i = 0; i < 5; ++i) tap();
  EXPECT_EQ(j.jumpCount, 4);
  rt->contact(named("taxi"), named("asphalt"), false);
  EXPECT_EQ(j.jumpCount, 4);  // jump4 lands on ground pieces only
  rt->contact(named("taxi"), named("piece"), false);
  EXPECT_EQ(j.jumpCount, 0);
}

TEST_F(taxi, jump5_charges_while_held) {
  load(taxi_scene(R"js({"class": "jump5", "slider": "@charge"})js"));
  frames(1);
  auto& j = first<game::jump5>();
  // The scene set the slider to 7, so the component itself has zeroed it.
  EXPECT_EQ(named("charge").slider()->value, 0);
  engine::entity& car = named("taxi");

  tap();  // press and release in one frame: the lowest force
  EXPECT_EQ(j.jumpCount, 1);
  EXPECT_EQ(j.force, 100);
  // 100 x 0.02 s on 1 kg gives 2 units/s.
  EXPECT_NEAR(car.velocity().y, 2.0f, 0.01f);

  tap_down();
  frames(1);
  for (int i = 0; i < 200; ++i) {
    hold();
    frames(1);
  }
  // The charge stops at the slider's max however long the hold goes on.
  EXPECT_EQ(named("charge").slider()->value, 2000);
  // The release is what jumps: the full charge gives 2000 x 0.02 = 40 units/s, and the slider
  // empties for the next press.
  tap_up();
  frames(2);
  EXPECT_EQ(j.jumpCount, 2);
  EXPECT_EQ(j.force, 2000);
  EXPECT_NEAR(car.velocity().y, 40.0f, 0.01f);
  EXPECT_EQ(named("charge").slider()->value, 0);

  for (int i = 0; i < 3; ++i) tap();
  ASSERT_EQ(j.jumpCount, 5);
  // All used: a press keeps the force, a hold does not charge, a release does not jump.
  tap_down();
  frames(1);
  hold();
  frames(10);
  // This 100 is left over from the last tap, so the ten held frames added nothing.
  EXPECT_EQ(j.force, 100);
  tap_up();
  frames(2);
  EXPECT_EQ(j.jumpCount, 5);
  rt->contact(car, named("piece"), false);
  EXPECT_EQ(j.jumpCount, 0);
}

// Each entity carries a different mix: p1 could board or be run over, p2 can only board, and the
// cone can only be run over.
const char* boarding_scene = R"js({
  "entities": [
    {"name": "seat", "tag": "backseat"},
    {"name": "under", "tag": "underbox"},
    {"name": "count", "ui": {"size": [300, 60]}, "label": {"text": ""}, "components": [{"class": "passcou"}]},
    {"name": "p1", "components": [{"class": "olpay"}, {"class": "rideon"}, {"class": "runover"}]},
    {"name": "p2", "components": [{"class": "richpay"}, {"class": "richtouch"}, {"class": "rideon"}]},
    {"name": "cone", "components": [{"class": "runover"}]}
  ]})js";

TEST_F(stage, two_boardings_before_one_count_step_count_once_and_both_leave) {
  load(boarding_scene);
  frames(1);
  EXPECT_EQ(text_of("count"), "Passengers:0");
  rt->contact(named("p1"), named("seat"), true);
  EXPECT_TRUE(
      game::pay_flag(*rt, game::olpay::index));  // the same contact still reached the pay component
  // No frame runs between the two contacts, so both boardings are waiting when the counter next
  // looks.
  rt->contact(named("p2"), named("seat"), true);
  EXPECT_TRUE(game::touch_flag(*rt, game::richtouch::index));
  frames(1);
  EXPECT_EQ(shared<game::passcou_state>().count, 1);
  EXPECT_EQ(text_of("count"), "Passengers:1");
  EXPECT_EQ(rt->find_by_name("p1"), nullptr);
  EXPECT_EQ(rt->find_by_name("p2"), nullptr);
  // The shared flag must be lowered once counted, or a later frame could count the same boarding
  // again.
  EXPECT_FALSE(shared<game::rideon_state>().passenger);
}

TEST_F(stage, the_underside_runs_over_what_carries_runover) {
  load(boarding_scene);
  frames(1);
  // The back seat alone does not remove the cone; it takes the entity tagged underbox.
  rt->contact(named("cone"), named("seat"), true);
  EXPECT_NE(rt->find_by_name("cone"), nullptr);
  rt->contact(named("cone"), named("under"), true);
  frames(1);
  EXPECT_EQ(rt->find_by_name("cone"), nullptr);
  // Being run over is not boarding, so neither the passenger count nor the score moves.
  EXPECT_EQ(shared<game::passcou_state>().count, 0);
  EXPECT_EQ(shared<game::scocou_state>().score, 0);
}

TEST_F(taxi, the_back_seat_in_the_dead_zone_ends_the_run) {
  std::string scene = taxi_scene(R"js({"class": "jump"})js");
  // The last ']' in the text closes the entities array, so the pit goes in as its final element,
  // led by a comma.
  scene.insert(scene.rfind(']'), R"js(, {"name": "pit", "position": [0, -20],
      "colliders": [{"box": [50, 2], "sensor": true}], "components": [{"class": "deadzone"}]})js");
  load(scene);
  shared<game::mencou_state>().mencount = 3;
  frames(1);
  // Road touching the pit must not end the run; only the back seat does.
  rt->contact(named("pit"), named("asphalt"), true);
  EXPECT_FALSE(shared<game::resultbutton_state>().result);
  rt->contact(named("pit"), named("seat"), true);
  // The halt and the result flag take effect within the contact itself, before any frame.
  EXPECT_EQ(rt->speed(), 0);
  EXPECT_TRUE(shared<game::resultbutton_state>().result);
  // The taxi outlives the contact and goes during the next frame, which still runs at speed 0; its
  // child seat goes with it.
  EXPECT_NE(rt->find_by_name("taxi"), nullptr);
  frames(1);
  EXPECT_EQ(rt->find_by_name("taxi"), nullptr);
  EXPECT_EQ(rt->find_by_name("seat"), nullptr);
}

}  // namespace
