// 2D physics behind a small interface; the implementation is the only code
// that includes Box2D. Positions and sizes are in scene units; a per-scene
// scale converts them to metres so Box2D stays in its comfortable range.
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/entity.h"
#include "platform/runtime/types.h"

namespace engine {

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

  // One step of `dt` seconds; contact begins of the step are appended to `out`
  // after the step (nothing changes the world inside Box2D's callbacks).
  virtual void step(float dt, std::vector<contact_event>& out) = 0;

  virtual int body_count() const = 0;
};

// `scale`: metres per scene unit. `gravity` in scene units per s^2.
std::unique_ptr<physics_world> make_physics_world(float scale, vec2 gravity);

}  // namespace engine
