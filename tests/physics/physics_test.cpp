// Scenarios against the physics world: build a world, step it, check what a
// player would see, in scene units.
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

constexpr float dt = 0.02f;

entity_handle ent(std::uint32_t i) { return {i, 1}; }

body_def make_body(body_def::kind type, float mass = 1.0f, float gravity_scale = 1.0f) {
  body_def d;
  d.type = type;
  d.mass = mass;
  d.gravity_scale = gravity_scale;
  return d;
}

collider_def box(vec2 size, bool sensor = false) {
  collider_def c;
  c.size = size;
  c.sensor = sensor;
  return c;
}

// Steps the world and gathers every contact begin.
std::vector<contact_event> run(physics_world& w, int steps) {
  std::vector<contact_event> out;
  for (int i = 0; i < steps; ++i) w.step(dt, out);
  return out;
}

bool reported(const std::vector<contact_event>& events, entity_handle x, entity_handle y,
              bool trigger) {
  for (const auto& e : events)
    if (e.trigger == trigger && ((e.a == x && e.b == y) || (e.a == y && e.b == x))) return true;
  return false;
}

// A box dropped onto the ground comes to rest on it, in units, whatever the
// scale; the landing is one collision contact between the two entities.
class falling_box : public ::testing::TestWithParam<float> {};

TEST_P(falling_box, lands_on_static_ground_and_reports_one_collision) {
  const float unit = 1.0f / GetParam();  // keep the world about 10 m across at every scale
  auto w = make_physics_world(GetParam(), {0.0f, -10.0f * unit});
  const int ground = w->create_body(ent(1), make_body(body_def::kind::static_body), {0, 0}, 0);
  w->add_collider(ground, ent(1), box({10 * unit, 1 * unit}), {});
  const int crate =
      w->create_body(ent(2), make_body(body_def::kind::dynamic_body), {0, 4 * unit}, 0);
  w->add_collider(crate, ent(2), box({unit, unit}), {});

  auto events = run(*w, 60);
  EXPECT_NEAR(w->position(crate).y / unit, 1.0f, 0.03f);  // ground top 0.5 + half a crate
  EXPECT_NEAR(w->position(crate).x, 0.0f, 1e-4f);
  EXPECT_NEAR(w->velocity(crate).y / unit, 0.0f, 0.05f);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(reported(events, ent(1), ent(2), false));
  EXPECT_TRUE(run(*w, 30).empty());  // resting contact does not begin again
}

INSTANTIATE_TEST_SUITE_P(scales, falling_box, ::testing::Values(1.0f, 0.1f, 0.01f));

// Where a body comes to rest shows the collider's size and offset as the
// scene gives them: box sizes are full sizes, a circle's size.x its radius,
// and the offset of the collider entity adds to the collider's own.
TEST(physics_colliders, shapes_rest_where_their_edges_meet_the_ground) {
  struct row {
    const char* what;
    collider_def::kind form;
    vec2 size;
    vec2 offset;     // the collider's own
    vec2 entity_at;  // the collider entity's offset from the body
    float rest_y;    // body position once settled on ground whose top is y = 0
  };
  const row rows[] = {
      {"box", collider_def::kind::box, {2, 1}, {0, 0}, {0, 0}, 0.5f},
      {"circle radius", collider_def::kind::circle, {0.5f, 0}, {0, 0}, {0, 0}, 0.5f},
      {"box below the body", collider_def::kind::box, {1, 1}, {0, -1}, {0, 0}, 1.5f},
      {"circle on a child", collider_def::kind::circle, {0.25f, 0}, {0, 0.5f}, {0, -2}, 1.75f},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    auto w = make_physics_world(0.5f, {0, -10});
    const int ground = w->create_body(ent(1), make_body(body_def::kind::static_body), {0, -1}, 0);
    w->add_collider(ground, ent(1), box({20, 2}), {});
    const int b =
        w->create_body(ent(2), make_body(body_def::kind::dynamic_body), {0, r.rest_y + 1}, 0);
    collider_def c;
    c.form = r.form;
    c.size = r.size;
    c.offset = r.offset;
    w->add_collider(b, ent(3), c, r.entity_at);
    run(*w, 100);
    EXPECT_NEAR(w->position(b).y, r.rest_y, 0.05f);
  }
}

// Sizes and offsets from damaged scene data neither stop Box2D on its own
// assertions nor turn the body into NaN: the body still falls and lands.
TEST(physics_colliders, damaged_sizes_and_offsets_keep_the_world_sound) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct row {
    const char* what;
    collider_def::kind form;
    vec2 size;
    vec2 offset;
  };
  const row rows[] = {
      {"zero box", collider_def::kind::box, {0, 0}, {0, 0}},
      {"negative box", collider_def::kind::box, {-1, -2}, {0, 0}},
      {"huge box", collider_def::kind::box, {1e30f, 1e30f}, {0, 0}},
      {"huge circle", collider_def::kind::circle, {1e30f, 0}, {0, 0}},
      {"far offset", collider_def::kind::box, {1, 1}, {1e30f, -1e30f}},
      {"not a number", collider_def::kind::box, {nan, inf}, {nan, -inf}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    auto w = make_physics_world(1.0f, {0, -10});
    const int ground = w->create_body(ent(1), make_body(body_def::kind::static_body), {0, -1}, 0);
    w->add_collider(ground, ent(1), box({20, 2}), {});
    body_def d = make_body(body_def::kind::dynamic_body, 0.0f);  // weight from the collider
    d.fixed_rotation = false;
    const int b = w->create_body(ent(2), d, {0, 3}, 0);
    collider_def c;
    c.form = r.form;
    c.size = r.size;
    c.offset = r.offset;
    w->add_collider(b, ent(2), c, {});
    run(*w, 60);
    EXPECT_TRUE(std::isfinite(w->position(b).x) && std::isfinite(w->position(b).y));
    EXPECT_TRUE(std::isfinite(w->rotation(b)));
  }
}

// A sensor on a child entity of the taxi reports the child, not the taxi,
// whichever body Box2D happens to put first in the contact.
TEST(physics_contacts, sensor_on_child_reports_the_child_either_way_round) {
  for (bool passenger_first : {false, true}) {
    SCOPED_TRACE(passenger_first ? "passenger made first" : "taxi made first");
    auto w = make_physics_world(1.0f, {0, 0});
    const entity_handle taxi = ent(1), backseat = ent(2), passenger = ent(3);
    auto make_passenger = [&] {
      const int p = w->create_body(passenger, make_body(body_def::kind::kinematic_body), {3, 0}, 0);
      w->add_collider(p, passenger, box({1, 1}, true), {});
      w->set_velocity(p, {-5, 0});
      return p;
    };
    if (passenger_first) make_passenger();
    const int t = w->create_body(taxi, make_body(body_def::kind::dynamic_body, 1, 0), {0, 0}, 0);
    w->add_collider(t, taxi, box({0.5f, 0.5f}), {-2, 0});  // bonnet, well away from the passenger
    w->add_collider(t, backseat, box({0.5f, 0.5f}), {1, 0});
    if (!passenger_first) make_passenger();

    auto events = run(*w, 20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(reported(events, backseat, passenger, true));
  }
}

// Box2D only makes contacts where a dynamic body takes part: a kinematic
// body sweeping through a static one or another kinematic one reports nothing.
TEST(physics_contacts, no_contact_without_a_dynamic_body) {
  for (auto other : {body_def::kind::static_body, body_def::kind::kinematic_body}) {
    for (bool sensor : {false, true}) {
      auto w = make_physics_world(1.0f, {0, 0});
      const int wall = w->create_body(ent(1), make_body(other), {0, 0}, 0);
      w->add_collider(wall, ent(1), box({1, 1}, sensor), {});
      const int shot =
          w->create_body(ent(2), make_body(body_def::kind::kinematic_body), {-3, 0}, 0);
      w->add_collider(shot, ent(2), box({0.5f, 0.5f}), {});
      w->set_velocity(shot, {10, 0});
      EXPECT_TRUE(run(*w, 50).empty());
      EXPECT_GT(w->position(shot).x, 3.0f);  // it went right through
    }
  }
}

// Colliders switched off meet nothing, and a body taken out of the world
// neither touches nor moves; both come back as they were.
TEST(physics_contacts, disabled_colliders_and_bodies_give_no_contact_until_enabled) {
  auto w = make_physics_world(1.0f, {0, 0});
  const int zone = w->create_body(ent(1), make_body(body_def::kind::static_body), {0, 0}, 0);
  w->add_collider(zone, ent(1), box({2, 2}, true), {});
  const int mover =
      w->create_body(ent(2), make_body(body_def::kind::dynamic_body, 1, 0), {0, 0}, 0);
  w->add_collider(mover, ent(3), box({0.5f, 0.5f}), {});

  w->set_colliders_enabled(mover, ent(3), false);
  w->add_collider(mover, ent(3), box({0.2f, 0.2f}), {});  // joins its entity's colliders: off
  EXPECT_TRUE(run(*w, 5).empty());
  w->set_colliders_enabled(mover, ent(3), true);
  auto events = run(*w, 1);
  EXPECT_EQ(events.size(), 2u);  // one per collider of the entity
  EXPECT_TRUE(reported(events, ent(1), ent(3), true));

  // Hidden and shown again while overlapping: the contact begins anew.
  w->set_velocity(mover, {1, 0});
  w->set_body_enabled(mover, false);
  EXPECT_TRUE(run(*w, 5).empty());
  EXPECT_FLOAT_EQ(w->position(mover).x, 0.0f);
  w->set_body_enabled(mover, true);
  EXPECT_FLOAT_EQ(w->velocity(mover).x, 1.0f);  // kept its state while out of the world
  EXPECT_TRUE(reported(run(*w, 1), ent(1), ent(3), true));
}

// Box2D skips contacts between a sleeping body and a static one: a sleeper
// put onto a static trigger by the game must wake and report it, while
// writing back the position it already has keeps it asleep.
TEST(physics_contacts, sleeping_body_moved_onto_a_static_trigger_reports_it) {
  auto w = make_physics_world(0.1f, {0, -10});
  const int zone = w->create_body(ent(1), make_body(body_def::kind::static_body), {50, 0}, 0);
  w->add_collider(zone, ent(1), box({4, 4}, true), {});
  const int taxi = w->create_body(ent(2), make_body(body_def::kind::dynamic_body), {0, 3.3f}, 0);
  w->add_collider(taxi, ent(2), box({1, 1}), {});
  w->sleep(taxi);

  w->set_transform(taxi, w->position(taxi), w->rotation(taxi));
  EXPECT_FALSE(w->awake(taxi));
  w->set_transform(taxi, {50, 0}, 0);
  EXPECT_TRUE(reported(run(*w, 1), ent(1), ent(2), true));
}

// A force acts for the one step after it was added: v changes by F/m*dt,
// and the step after leaves the velocity alone. Same in units at any scale.
TEST(physics_forces, force_acts_for_one_step_only) {
  for (float scale : {1.0f, 0.1f}) {
    SCOPED_TRACE(scale);
    auto w = make_physics_world(scale, {0, 0});
    const int b = w->create_body(ent(1), make_body(body_def::kind::dynamic_body, 2.0f), {0, 0}, 0);
    w->add_collider(b, ent(1), box({1, 1}), {});
    w->sleep(b);
    w->add_force(b, {0, 300});
    w->add_force(b, {0, 100});  // forces of one step add up
    run(*w, 1);
    EXPECT_NEAR(w->velocity(b).y, 400.0f / 2.0f * dt, 1e-3f);
    EXPECT_TRUE(w->awake(b));
    run(*w, 3);
    EXPECT_NEAR(w->velocity(b).y, 4.0f, 1e-3f);
  }
}

// The game's mass replaces what the colliders weigh: the same force moves a
// big and a small collider alike, and mass 0 leaves the colliders' weight
// (one per square unit) at any scale.
TEST(physics_forces, mass_set_by_the_game_or_by_collider_area) {
  struct row {
    float mass;
    vec2 size;
    float scale;
    float expected_dv;  // after a force of 10 for one step
  };
  const row rows[] = {
      {2.0f, {1, 1}, 1.0f, 10.0f / 2.0f * dt},     {2.0f, {4, 4}, 1.0f, 10.0f / 2.0f * dt},
      {0.0f, {2, 2}, 1.0f, 10.0f / 4.0f * dt},     {0.0f, {2, 2}, 0.1f, 10.0f / 4.0f * dt},
      {0.0f, {20, 5}, 0.01f, 10.0f / 100.0f * dt},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "mass " << r.mass << " size " << r.size.x << " scale " << r.scale);
    auto w = make_physics_world(r.scale, {0, 0});
    const int b =
        w->create_body(ent(1), make_body(body_def::kind::dynamic_body, r.mass), {0, 0}, 0);
    w->add_collider(b, ent(1), box(r.size), {});
    w->add_collider(b, ent(2), box(r.size, true), {});  // a trigger weighs nothing
    w->add_force(b, {10, 0});
    run(*w, 1);
    EXPECT_NEAR(w->velocity(b).x, r.expected_dv, r.expected_dv * 1e-3f);
  }
}

// Gravity, velocities and positions read the same in units at scale 1 and 0.1.
TEST(physics_scale, same_motion_in_units_at_any_scale) {
  auto trace = [](float scale) {
    auto w = make_physics_world(scale, {0, -9.8f});
    body_def d = make_body(body_def::kind::dynamic_body, 1.0f, 0.5f);
    d.linear_damping = 0.3f;
    const int b = w->create_body(ent(1), d, {1, 2}, 30);
    w->add_collider(b, ent(1), box({1, 1}), {});
    w->set_velocity(b, {3, 4});
    std::vector<vec2> path;
    for (int i = 0; i < 50; ++i) {
      if (i == 10) w->add_force(b, {-20, 0});
      run(*w, 1);
      path.push_back(w->position(b));
    }
    path.push_back(w->velocity(b));
    path.push_back({w->rotation(b), 0});
    return path;
  };
  auto big = trace(1.0f), small = trace(0.1f);
  ASSERT_EQ(big.size(), small.size());
  for (size_t i = 0; i < big.size(); ++i) {
    EXPECT_NEAR(big[i].x, small[i].x, 1e-3f) << "sample " << i;
    EXPECT_NEAR(big[i].y, small[i].y, 1e-3f) << "sample " << i;
  }
  EXPECT_NEAR(big.back().x, 30.0f, 1e-3f);  // degrees in, degrees out
}

// A sleeping body stops where it is, gravity or not, until something wakes it.
TEST(physics_bodies, sleep_stops_motion_until_woken) {
  auto w = make_physics_world(1.0f, {0, -10});
  const int b = w->create_body(ent(1), make_body(body_def::kind::dynamic_body), {0, 0}, 0);
  w->add_collider(b, ent(1), box({1, 1}), {});
  w->set_velocity(b, {5, 0});
  run(*w, 5);
  w->sleep(b);
  EXPECT_FALSE(w->awake(b));
  const vec2 at = w->position(b);
  run(*w, 20);
  EXPECT_FLOAT_EQ(w->position(b).x, at.x);
  EXPECT_FLOAT_EQ(w->position(b).y, at.y);
  EXPECT_FLOAT_EQ(w->velocity(b).x, 0.0f);

  w->set_velocity(b, {0, 0});  // setting a velocity wakes, even a zero one
  EXPECT_TRUE(w->awake(b));
  run(*w, 5);
  EXPECT_LT(w->position(b).y, at.y);
}

// Box2D aborts on a body made at a NaN place, and a NaN velocity, force or
// move would spread to the body's position: such values change nothing, and
// a new body takes the defaults in their place.
TEST(physics_bodies, values_that_are_not_finite_change_nothing) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto w = make_physics_world(10.0f, {nan, -inf});
  body_def d = make_body(body_def::kind::dynamic_body, inf, nan);
  d.linear_damping = inf;
  const int b = w->create_body(ent(1), d, {nan, inf}, nan);
  w->add_collider(b, ent(1), box({1, 1}), {});
  EXPECT_FLOAT_EQ(w->position(b).x, 0.0f);
  EXPECT_FLOAT_EQ(w->rotation(b), 0.0f);

  w->set_velocity(b, {1, 0});
  w->set_velocity(b, {nan, 0});
  w->add_force(b, {0, inf});
  w->add_force(b, {3e38f, 0});  // finite in units, not in newtons at this scale
  w->set_transform(b, {inf, 0}, 0);
  w->set_transform(b, {0, 0}, nan);
  run(*w, 10);
  EXPECT_NEAR(w->position(b).x, 0.2f, 1e-4f);  // the one sound velocity, with no gravity
  EXPECT_FLOAT_EQ(w->position(b).y, 0.0f);
  EXPECT_FLOAT_EQ(w->rotation(b), 0.0f);
}

// Transforms round-trip in units and degrees; unknown and destroyed ids are
// ignored, and the count follows creation and destruction.
TEST(physics_bodies, transform_destroy_and_stale_ids) {
  auto w = make_physics_world(0.05f, {0, 0});
  const int a = w->create_body(ent(1), make_body(body_def::kind::dynamic_body), {0, 0}, 0);
  w->add_collider(a, ent(1), box({1, 1}), {});
  const int b = w->create_body(ent(2), make_body(body_def::kind::kinematic_body), {0, 0}, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(w->body_count(), 2);

  w->set_transform(a, {120.5f, -40.0f}, 90.0f);
  EXPECT_NEAR(w->position(a).x, 120.5f, 1e-3f);
  EXPECT_NEAR(w->position(a).y, -40.0f, 1e-3f);
  EXPECT_NEAR(w->rotation(a), 90.0f, 1e-3f);

  w->destroy_body(a);
  w->destroy_body(a);  // again: ignored
  EXPECT_EQ(w->body_count(), 1);
  const int c = w->create_body(ent(3), make_body(body_def::kind::dynamic_body), {7, 7}, 0);
  EXPECT_NE(c, a);  // ids are not reused, so a stale id never reaches a new body
  for (int stale : {a, -1, 999}) {
    w->set_velocity(stale, {1, 1});
    w->add_force(stale, {1, 1});
    w->set_transform(stale, {1, 1}, 0);
    w->add_collider(stale, ent(9), box({1, 1}), {});
    w->set_body_enabled(stale, false);
    w->set_colliders_enabled(stale, ent(9), false);
    w->sleep(stale);
    EXPECT_FALSE(w->awake(stale));
    EXPECT_FLOAT_EQ(w->position(stale).x, 0.0f);
  }
  run(*w, 2);
  EXPECT_EQ(w->body_count(), 2);
  EXPECT_FLOAT_EQ(w->position(c).x, 7.0f);
}

}  // namespace
}  // namespace engine
