// Cost of one physics step through the game's physics world against the same
// scene stepped on bare Box2D in the same process. Three scenes: bodies put
// to sleep, bodies kept moving (velocity set every step, as the movers do),
// and stacks standing on the ground pushed along every step (many touching
// contacts that never fall asleep).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/physics.h"

namespace {

using engine::body_def;
using engine::collider_def;
using engine::vec2;

constexpr float dt = 0.02f;
constexpr float gravity = -10.0f;

// The layout is a template argument, so each benchmark is compiled for one scene; both step
// functions must treat a layout alike or their times cannot be compared.
enum class layout { sleeping, moving, pile };

// Where body i of n starts: a loose grid for sleeping and moving bodies,
// columns standing on the ground for the pile.
vec2 place(layout l, int i, int n) {
  // A pile gets a column for every ten bodies: 10 make 1 column, 1000 make 100. The max keeps the
  // divisor below above zero when n is under 10. The loose grid is roughly square: 10 bodies give
  // 4 columns.
  const int columns =
      l == layout::pile ? std::max(1, n / 10) : static_cast<int>(std::ceil(std::sqrt(n)));
  const int col = i % columns;
  const int row = i / columns;
  // Unit boxes one apart vertically touch, the lowest resting on the ground's top at y = 0; 1.2
  // across leaves a 0.2 gap between columns.
  if (l == layout::pile) return {col * 1.2f, 0.5f + row * 1.0f};
  return {col * 3.0f, 2.0f + row * 3.0f};
}

// Computed from the index alone, so both worlds get identical velocities, each component within 2
// either way.
vec2 drift(int i) { return {std::sin(i * 0.7f) * 2.0f, std::cos(i * 1.3f) * 2.0f}; }

void count_bodies(benchmark::State& state) {
  state.counters["bodies"] = static_cast<double>(state.range(0));
}

template <layout L>
void engine_step(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Only the pile has gravity; in the other layouts nothing pulls the bodies down onto the ground.
  auto world = engine::make_physics_world(1.0f, {0.0f, L == layout::pile ? gravity : 0.0f});
  std::vector<engine::contact_event> events;
  body_def ground_def;
  ground_def.type = body_def::kind::static_body;
  const int ground = world->create_body({0, 1}, ground_def, {0.0f, -0.5f}, 0.0f);
  collider_def ground_box;
  ground_box.size = {1000.0f, 1.0f};
  world->add_collider(ground, {0, 1}, ground_box, {});

  std::vector<int> ids;
  for (int i = 0; i < n; ++i) {
    // The ground already uses index 0, so bodies count from 1 to keep the handles distinct.
    const engine::entity_handle e{static_cast<std::uint32_t>(i + 1), 1};
    const int b = world->create_body(e, body_def{}, place(L, i, n), 0.0f);
    world->add_collider(b, e, collider_def{}, {});
    ids.push_back(b);
  }
  if (L == layout::sleeping)
    for (int b : ids) world->sleep(b);
  // 200 steps of 0.02 s give the stacks 4 simulated seconds, outside the timed loop.
  if (L == layout::pile)
    for (int s = 0; s < 200; ++s) world->step(dt, events);  // let it come to rest first

  int i = 0;
  for (auto _ : state) {
    if (L == layout::moving)
      for (int k = 0; k < n; ++k) world->set_velocity(ids[k], drift(k + i));
    // Only the sideways speed is forced; keeping y leaves falling and resting to gravity and the
    // contacts.
    if (L == layout::pile)
      for (int b : ids) world->set_velocity(b, {1.0f, world->velocity(b).y});
    // Emptied before each step so events don't build up over the iterations; the vector keeps its
    // capacity.
    events.clear();
    world->step(dt, events);
    benchmark::DoNotOptimize(events.data());
    ++i;
  }
  count_bodies(state);
}

template <layout L>
void box2d_step(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto world_ptr = std::make_unique<b2World>(b2Vec2(0.0f, L == layout::pile ? gravity : 0.0f));
  b2World& world = *world_ptr;
  b2BodyDef ground_def;
  ground_def.position.Set(0.0f, -0.5f);
  b2Body* ground = world.CreateBody(&ground_def);
  b2PolygonShape ground_box;
  // SetAsBox takes half extents, so this is the same 1000 by 1 ground as in engine_step.
  ground_box.SetAsBox(500.0f, 0.5f);
  ground->CreateFixture(&ground_box, 0.0f);

  std::vector<b2Body*> bodies;
  for (int i = 0; i < n; ++i) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.fixedRotation = true;
    const vec2 p = place(L, i, n);
    bd.position.Set(p.x, p.y);
    b2Body* b = world.CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fd;
    // CreateFixture clones the shape, so a box local to this loop is enough.
    fd.shape = &box;
    fd.density = 1.0f;
    fd.friction = 0.2f;
    b->CreateFixture(&fd);
    bodies.push_back(b);
  }
  if (L == layout::sleeping)
    for (b2Body* b : bodies) b->SetAwake(false);
  if (L == layout::pile)
    for (int s = 0; s < 200; ++s) world.Step(dt, 8, 3);

  int i = 0;
  for (auto _ : state) {
    if (L == layout::moving)
      for (int k = 0; k < n; ++k) {
        const vec2 v = drift(k + i);
        bodies[k]->SetLinearVelocity(b2Vec2(v.x, v.y));
      }
    if (L == layout::pile)
      for (b2Body* b : bodies) {
        // Waking also resets the body's sleep timer, so the pile is solved in full at every step.
        b->SetAwake(true);
        b->SetLinearVelocity(b2Vec2(1.0f, b->GetLinearVelocity().y));
      }
    world.Step(dt, 8, 3);
    benchmark::ClobberMemory();
    ++i;
  }
  count_bodies(state);
}

void sizes(benchmark::internal::Benchmark* b) {
  // Both sides of a pair must use the same counts for their rows to match.
  b->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(engine_step<layout::sleeping>)->Name("physics_step/sleeping/engine")->Apply(sizes);
BENCHMARK(box2d_step<layout::sleeping>)->Name("physics_step/sleeping/box2d")->Apply(sizes);
BENCHMARK(engine_step<layout::moving>)->Name("physics_step/moving/engine")->Apply(sizes);
BENCHMARK(box2d_step<layout::moving>)->Name("physics_step/moving/box2d")->Apply(sizes);
BENCHMARK(engine_step<layout::pile>)->Name("physics_step/pile/engine")->Apply(sizes);
BENCHMARK(box2d_step<layout::pile>)->Name("physics_step/pile/box2d")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
