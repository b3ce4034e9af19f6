// The runtime over the physics world: bodies and colliders from scene data,
// positions both ways, contacts reporting the collider's own entity, hidden
// entities leaving the world.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

using rtest::harness;

namespace {

bool has(const std::vector<std::string>& j, const std::string& s) {
  return std::find(j.begin(), j.end(), s) != j.end();
}

std::string falling_taxi(bool ground_shown) {
  return std::string(R"({"physics": {"scale": 0.5, "gravity": [0, -10]}, "entities": [
    {"name": "taxi", "position": [0, 3], "body": {"type": "dynamic"},
     "children": [{"name": "seat", "position": [0.5, 0], "colliders": [{"box": [1, 1], "sensor": true}],
                   "components": [{"class": "probe"}]}]},
    {"name": "ground", "shown": )") +
         (ground_shown ? "true" : "false") +
         R"(, "position": [0, 0], "colliders": [{"box": [20, 1]}], "components": [{"class": "probe"}]}]})";
}

TEST(physics_glue, contact_reports_the_child_collider_and_bodies_move_their_entities) {
  harness h;
  h.load(falling_taxi(true));
  ASSERT_NE(h.rt.physics(), nullptr);
  EXPECT_EQ(h.rt.physics()->body_count(), 2);  // the taxi's, and a static one for the ground
  h.frames(60);
  auto j = harness::take();
  EXPECT_TRUE(has(j, "trigger<seat>:ground"));
  EXPECT_TRUE(has(j, "trigger<ground>:seat"));
  EXPECT_EQ(std::count(j.begin(), j.end(), "trigger<seat>:ground"), 1);  // a begin, once
  EXPECT_LT(h.named("taxi").position().y, 1.5f);
  EXPECT_NEAR(h.named("seat").position().x, 0.5f, 1e-4);  // the child rides along
}

TEST(physics_glue, hidden_colliders_touch_nothing) {
  harness h;
  h.load(falling_taxi(false));
  h.frames(60);
  EXPECT_FALSE(has(harness::take(), "trigger<ground>:seat"));
  EXPECT_LT(h.named("taxi").position().y, -1.0f);  // fell through
}

TEST(physics_glue, entity_removed_before_the_step_takes_no_part_in_its_contacts) {
  struct quitter : engine::component {
    void fixed_update() override { owner().remove(); }
  };
  engine::registry reg = rtest::classes();
  reg.add(engine::class_def<quitter>("quitter").build());
  engine::runtime rt(reg, {});
  std::vector<engine::load_error> errors;
  // Two balls lie inside the zone when it appears; one leaves in the fixed step before.
  ASSERT_TRUE(rt.load_scene_json("s", R"({"physics": {"gravity": [0, 0]}, "entities": [
    {"name": "zone", "shown": false, "colliders": [{"box": [4, 4], "sensor": true}], "components": [{"class": "probe"}]},
    {"name": "stay", "body": {}, "colliders": [{"circle": 0.3}]},
    {"name": "quit", "body": {}, "colliders": [{"circle": 0.3}], "components": [{"class": "quitter"}]}]})",
                                 errors));
  rt.frame(0.02);  // starts
  rt.find_by_name("zone")->show(true);
  rtest::journal().clear();
  rt.frame(0.02);
  auto j = harness::take();
  EXPECT_TRUE(has(j, "trigger<stay>:zone"));
  EXPECT_FALSE(has(j, "trigger<quit>:zone"));
  EXPECT_EQ(rt.find_by_name("quit"), nullptr);
}

TEST(physics_glue, game_moves_and_velocities_reach_the_body) {
  harness h;
  h.load(R"({"physics": {"gravity": [0, 0]}, "entities": [
    {"name": "car", "body": {"type": "dynamic"}, "colliders": [{"circle": 0.5}], "components": [{"class": "probe"}]}]})");
  engine::entity& car = h.named("car");
  car.set_position({5.0f, 1.0f});
  h.frames(2);
  EXPECT_NEAR(car.position().x, 5.0f, 1e-3);
  EXPECT_NEAR(car.position().y, 1.0f, 1e-3);
  car.set_velocity({3.0f, 0.0f});
  EXPECT_NEAR(car.velocity().x, 3.0f, 1e-3);
  h.frames(50);
  EXPECT_NEAR(car.position().x, 8.0f, 0.05);
  car.remove();
  EXPECT_EQ(h.rt.physics()->body_count(), 0);
}

TEST(physics_glue, kept_entity_gets_its_body_in_the_next_scenes_world) {
  harness h;
  h.load(
      R"({"entities": [{"name": "pet", "body": {"type": "kinematic"}, "colliders": [{"box": [1, 1]}]},
                          {"name": "wall", "colliders": [{"box": [1, 1]}]}]})");
  h.rt.keep_across_loads(h.named("pet"));
  std::vector<engine::load_error> errors;
  ASSERT_TRUE(h.rt.load_scene_json("next", R"({"physics": {"scale": 2}, "entities": []})", errors));
  EXPECT_EQ(h.rt.physics()->body_count(), 1);
  h.named("pet").set_velocity({1.0f, 0.0f});
  h.frames(10);
  EXPECT_NEAR(h.named("pet").position().x, 0.2f, 1e-3);
}

// The picture of a moving body is drawn between its last two fixed steps, so
// at 60 frames a second over 50 steps it moves every frame; the logic state
// (and what the console lists) keeps the stepped position, and a move by game
// code is drawn where it puts the body.
TEST(physics_glue, a_moving_body_is_drawn_blended_between_steps) {
  harness h;
  h.load(
      R"({"physics": {"gravity": [0, 0]}, "entities": [{"name": "rider", "body": {"type": "kinematic"},
              "sprite": {"art": "x", "size": [1, 1]}, "colliders": [{"box": [1, 1], "sensor": true}]}]})");
  engine::entity& e = h.named("rider");
  h.rt.frame(1.0 / 60);
  e.set_velocity({-1.0f, 0.0f});
  float last_drawn = 1e9f;
  int logic_changes = 0;
  float last_logic = e.position().x;
  for (int f = 0; f < 120; ++f) {
    h.rt.frame(1.0 / 60);
    const float drawn = h.rt.drawn_position(e).x;
    EXPECT_LT(drawn, last_drawn) << "frame " << f;
    EXPECT_GE(drawn, e.position().x - 1e-6f);          // never ahead of the logic
    EXPECT_LE(drawn, e.position().x + 0.02f + 1e-6f);  // at most one step behind
    for (const auto& item : h.rt.view().items) EXPECT_FLOAT_EQ(item.center.x, drawn);
    logic_changes += e.position().x != last_logic;
    last_logic = e.position().x;
    last_drawn = drawn;
  }
  EXPECT_NEAR(logic_changes, 100, 1);  // 50 steps a second
  e.set_position({5.0f, 0.0f});
  EXPECT_FLOAT_EQ(h.rt.drawn_position(e).x, 5.0f);
}

// An entity made in a slot that a moving body left is drawn where it is from
// its first frame, not blended from where the slot's last entity went: a new
// scene's road after a restart, or a body spawned during play.
TEST(physics_glue, an_entity_in_a_reused_slot_is_drawn_where_it_is) {
  const char* rider = R"({"physics": {"gravity": [0, 0]}, "entities": [{"name": "rider",
      "body": {"type": "kinematic"}, "sprite": {"art": "x", "size": [1, 1]}, "colliders": [{"box": [1, 1]}]}]})";
  const char* road =
      R"({"physics": {"gravity": [0, 0]}, "entities": [{"name": "road", "position": [12, 3],
      "body": {"type": "kinematic"}, "sprite": {"art": "x", "size": [4, 1]}, "colliders": [{"box": [4, 1]}]}]})";
  for (int frames_before : {1, 2, 7}) {
    harness h;
    h.load(rider);
    h.rt.frame(1.0 / 60);
    h.named("rider").set_velocity({-30.0f, 8.0f});
    for (int f = 0; f < frames_before; ++f) h.rt.frame(1.0 / 60);
    h.load(road);
    for (int f = 0; f < 3; ++f) {
      engine::entity& e = h.named("road");
      EXPECT_FLOAT_EQ(h.rt.drawn_position(e).x, e.position().x) << frames_before << ", frame " << f;
      EXPECT_FLOAT_EQ(h.rt.drawn_position(e).y, e.position().y) << frames_before << ", frame " << f;
      h.rt.frame(1.0 / 60);
    }
  }
}

}  // namespace

// A box that comes to rest falls asleep: its entity stays exactly where the
// body ended, a move by the game while it sleeps is where both stay, and
// one woken by Box2D alone (another box shown overlapping it) is followed again.
TEST(physics_glue, a_sleeping_body_and_its_entity_agree) {
  harness h;
  h.load(R"({"physics": {"gravity": [0, -10]}, "entities": [
    {"name": "box", "position": [0, 2], "body": {"type": "dynamic"}, "colliders": [{"box": [1, 1]}]},
    {"name": "hammer", "shown": false, "position": [3.6, 1.2], "body": {"type": "dynamic"},
     "colliders": [{"box": [1, 1]}]},
    {"name": "ground", "position": [0, 0], "colliders": [{"box": [20, 1]}]}]})");
  engine::physics_world& w = *h.rt.physics();
  constexpr int box_body = 0;  // the first body made
  engine::entity& box = h.named("box");
  int frames = 0;
  while (w.awake(box_body) && frames < 600) {
    h.frames(1);
    ++frames;
    EXPECT_EQ(box.position().y, w.position(box_body).y) << "frame " << frames;
  }
  ASSERT_FALSE(w.awake(box_body)) << "never fell asleep";
  EXPECT_NEAR(box.position().y, 1.0f, 0.05f);
  h.frames(5);
  EXPECT_EQ(box.position().y, w.position(box_body).y);
  box.set_position({3.0f, 1.0f});
  h.frames(5);
  EXPECT_EQ(box.position().x, 3.0f);
  EXPECT_EQ(w.position(box_body).x, 3.0f);

  for (frames = 0; w.awake(box_body) && frames < 600; ++frames) h.frames(1);
  ASSERT_FALSE(w.awake(box_body)) << "never fell asleep again";
  h.named("hammer").show(true);
  bool woke = false;
  for (frames = 1; frames <= 240; ++frames) {
    h.frames(1);
    woke = woke || w.awake(box_body);
    EXPECT_EQ(box.position().x, w.position(box_body).x) << "frame " << frames;
    EXPECT_EQ(box.position().y, w.position(box_body).y) << "frame " << frames;
  }
  EXPECT_TRUE(woke) << "the box shown on it never woke the sleeper";
  EXPECT_LT(box.position().x, 2.9f) << "not pushed aside";
}
