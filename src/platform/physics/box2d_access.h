// The Box2D world under a physics world, read only: for the benchmarks, which
// step a bare copy of a stage's bodies beside the game's own. Game code never
// includes this.
#pragma once

class b2World;

namespace engine {

class physics_world;

// Null when `w` is not the Box2D world.
const b2World* box2d_world_of(const physics_world& w);

}  // namespace engine
