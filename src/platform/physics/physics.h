// 2D physics behind a small interface; the implementation is the only code
// that includes Box2D. Positions and sizes are in scene units; a per-scene
// scale converts them to metres so Box2D stays in its comfortable range.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/handle.h"
#include "platform/base/vec2.h"

namespace engine {

// What a body is, as scene data gives it.
struct body_def {
  enum class kind { dynamic_body, kinematic_body, static_body } type = kind::dynamic_body;
  float gravity_scale = 1.0f;
  float mass = 1.0f;  // kilograms as the game sees them; 0 keeps Box2D's density-derived mass
  bool fixed_rotation = true;
  float linear_damping = 0.0f;
};

// One collider on a body.
struct collider_def {
  enum class kind { box, circle } form = kind::box;
  vec2 size{1.0f, 1.0f};  // box: full width and height; circle: size.x is the radius
  vec2 offset{0.0f, 0.0f};
  bool sensor = false;  // a trigger
  float friction = 0.2f;
  float restitution = 0.0f;
};

struct contact_event {
  entity_handle a;  // the entity whose collider took part (may be a child of the body's entity)
  entity_handle b;
  bool trigger = false;  // either collider is a sensor
};

class physics_world {
 public:
  virtual ~physics_world() = default;

  // Returns a body id >= 0. `owner` is the entity carrying the body.
  virtual int create_body(entity_handle owner, const body_def& def, vec2 position,
                          float rotation_degrees) = 0;
  // Attaches a collider that reports `collider_entity` in contacts.
  // `local_offset` is the collider entity's offset from the body's entity.
  virtual void add_collider(int body, entity_handle collider_entity, const collider_def& def,
                            vec2 local_offset) = 0;
  virtual void destroy_body(int body) = 0;

  // A body taken out of the world (hidden entity) keeps its state and comes back as it was.
  virtual void set_body_enabled(int body, bool enabled) = 0;
  // Colliders of one entity stop (or start again) touching anything.
  virtual void set_colliders_enabled(int body, entity_handle collider_entity, bool enabled) = 0;

  virtual void set_transform(int body, vec2 position, float rotation_degrees) = 0;
  virtual vec2 position(int body) const = 0;
  virtual float rotation(int body) const = 0;
  virtual vec2 velocity(int body) const = 0;
  virtual void set_velocity(int body, vec2 v) = 0;  // wakes the body
  // Continuous force in scene units (mass x units/s^2), applied in the next step only.
  virtual void add_force(int body, vec2 f) = 0;
  virtual void sleep(int body) = 0;
  virtual bool awake(int body) const = 0;
  // Appends the owners of every body awake now that is not static, read off
  // Box2D's own body list: a world of sleepers is cheap to look over.
  virtual void awake_owners(std::vector<entity_handle>& out) const = 0;

  // One step of `dt` seconds; contact begins of the step are appended to `out`
  // after the step (nothing changes the world inside Box2D's callbacks).
  virtual void step(float dt, std::vector<contact_event>& out) = 0;

  virtual int body_count() const = 0;
};

// `scale`: metres per scene unit. `gravity` in scene units per s^2.
std::unique_ptr<physics_world> make_physics_world(float scale, vec2 gravity);

}  // namespace engine
