// The physics world over Box2D 2.4. Scene units go in and out; metres,
// newtons and radians stay inside. Every call on a body id that is unknown
// (never made, or already destroyed) does nothing and reads as zero. Box2D
// stops the process on a value that is not a finite number, and one NaN
// spreads to every body it touches, so such values from scene data or the
// console never reach it: a move, velocity or force with one changes nothing,
// and a new body takes the default in its place.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/physics/box2d_access.h"
#include "platform/physics/physics.h"

namespace engine {
namespace {

constexpr float degrees_per_radian = 57.29577951308232f;
constexpr int velocity_iterations = 8;
constexpr int position_iterations = 3;

bool finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// What a fixture remembers: the entity it reports in contacts and the filter
// it had before its colliders were switched off.
struct collider_record {
  entity_handle entity;
  b2Filter filter;
  bool enabled = true;
};

struct body_record {
  b2Body* body = nullptr;
  entity_handle owner;
  float mass = 0.0f;  // > 0: set by the game, kept whatever the colliders weigh
  std::vector<std::unique_ptr<collider_record>> colliders;  // stable addresses for user data
  b2Vec2 pending_force{0.0f, 0.0f};
  bool has_pending_force = false;  // listed in box2d_world::forced_
};

collider_record* record_of(b2Fixture* f) {
  return reinterpret_cast<collider_record*>(f->GetUserData().pointer);
}

// Collects contact begins while Box2D steps; the world is locked then, so
// nothing here changes it. The events are handed out after the step.
class contact_collector final : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    // One event per fixture pair per step, whichever way round Box2D saw it.
    const auto key = std::less<b2Fixture*>{}(fa, fb) ? std::pair{fa, fb} : std::pair{fb, fa};
    if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) return;
    seen_.push_back(key);
    const collider_record* ra = record_of(fa);
    const collider_record* rb = record_of(fb);
    if (!ra || !rb) return;
    events_.push_back({ra->entity, rb->entity, fa->IsSensor() || fb->IsSensor()});
  }

  void hand_out(std::vector<contact_event>& out) {
    out.insert(out.end(), events_.begin(), events_.end());
    events_.clear();
    seen_.clear();
  }

 private:
  std::vector<contact_event> events_;
  std::vector<std::pair<b2Fixture*, b2Fixture*>> seen_;
};

class box2d_world final : public physics_world {
 public:
  box2d_world(float scale, vec2 gravity)
      : scale_(std::isfinite(scale) && scale > 0.0f ? scale : 1.0f),
        world_(b2Vec2(finite_or(gravity.x * scale_, 0.0f), finite_or(gravity.y * scale_, 0.0f))) {
    world_.SetContactListener(&contacts_);
  }

  ~box2d_world() override {
    // Box2D reports contacts ending while bodies go; nobody listens any more.
    world_.SetContactListener(nullptr);
  }

  const b2World& native() const { return world_; }

  int create_body(entity_handle owner, const body_def& def, vec2 position,
                  float rotation_degrees) override {
    b2BodyDef bd;
    switch (def.type) {
      case body_def::kind::dynamic_body:
        bd.type = b2_dynamicBody;
        break;
      case body_def::kind::kinematic_body:
        bd.type = b2_kinematicBody;
        break;
      case body_def::kind::static_body:
        bd.type = b2_staticBody;
        break;
    }
    bd.position = metres(position);
    if (!finite(bd.position)) bd.position.SetZero();
    bd.angle = finite_or(rotation_degrees / degrees_per_radian, 0.0f);
    bd.gravityScale = finite_or(def.gravity_scale, 1.0f);
    bd.fixedRotation = def.fixed_rotation;
    bd.linearDamping = def.linear_damping > 0.0f ? finite_or(def.linear_damping, 0.0f) : 0.0f;

    body_record rec;
    rec.body = world_.CreateBody(&bd);
    rec.owner = owner;
    rec.mass = def.mass > 0.0f ? finite_or(def.mass, 0.0f) : 0.0f;
    const int id = static_cast<int>(bodies_.size());
    bodies_.push_back(std::make_unique<body_record>(std::move(rec)));
    bodies_.back()->body->GetUserData().pointer = reinterpret_cast<uintptr_t>(bodies_.back().get());
    ++live_bodies_;
    apply_mass(*bodies_.back());
    return id;
  }

  void add_collider(int body, entity_handle collider_entity, const collider_def& def,
                    vec2 local_offset) override {
    body_record* rec = find(body);
    if (!rec) return;
    const b2Vec2 centre =
        near(metres({local_offset.x + def.offset.x, local_offset.y + def.offset.y}));

    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef fd;
    if (def.form == collider_def::kind::circle) {
      circle.m_radius = extent(def.size.x);
      circle.m_p = centre;
      fd.shape = &circle;
    } else {
      box.SetAsBox(extent(def.size.x * 0.5f), extent(def.size.y * 0.5f), centre, 0.0f);
      fd.shape = &box;
    }
    // Density per square scene unit, so a body's own weight does not depend on
    // the scale; triggers weigh nothing.
    fd.density = def.sensor ? 0.0f : 1.0f / (scale_ * scale_);
    fd.friction = std::max(0.0f, finite_or(def.friction, 0.0f));
    fd.restitution = std::max(0.0f, finite_or(def.restitution, 0.0f));
    fd.isSensor = def.sensor;

    auto record = std::make_unique<collider_record>();
    record->entity = collider_entity;
    record->filter = fd.filter;
    // A further collider of an entity whose colliders are off starts off too.
    for (const auto& other : rec->colliders)
      if (other->entity == collider_entity && !other->enabled) record->enabled = false;
    if (!record->enabled) fd.filter.maskBits = 0;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(record.get());
    rec->body->CreateFixture(&fd);
    rec->colliders.push_back(std::move(record));
    apply_mass(*rec);
  }

  void destroy_body(int body) override {
    body_record* rec = find(body);
    if (!rec) return;
    world_.DestroyBody(rec->body);
    bodies_[static_cast<std::size_t>(body)].reset();
    --live_bodies_;
  }

  void set_body_enabled(int body, bool enabled) override {
    if (body_record* rec = find(body)) rec->body->SetEnabled(enabled);
  }

  void set_colliders_enabled(int body, entity_handle collider_entity, bool enabled) override {
    body_record* rec = find(body);
    if (!rec) return;
    bool restored = false;
    for (b2Fixture* f = rec->body->GetFixtureList(); f; f = f->GetNext()) {
      collider_record* c = record_of(f);
      if (!c || !(c->entity == collider_entity) || c->enabled == enabled) continue;
      c->enabled = enabled;
      b2Filter filter = c->filter;
      if (!enabled) filter.maskBits = 0;  // meets nothing; the original is restored on enable
      f->SetFilterData(filter);           // refilters: touching contacts end at the next step
      restored = restored || enabled;
    }
    // Box2D looks for the new pairs only after solving; setting the transform
    // it already has makes it look before, so an overlap begins in the next
    // step, as it does when a whole body comes back.
    if (restored) rec->body->SetTransform(rec->body->GetPosition(), rec->body->GetAngle());
  }

  // A body moved by the game wakes, so a sleeping one meets what it was put
  // onto; putting it where it already is changes nothing (a sleeper sleeps on).
  void set_transform(int body, vec2 position, float rotation_degrees) override {
    body_record* rec = find(body);
    if (!rec) return;
    // Compared as the game reads them, so a position read and written back is "no move".
    const vec2 now = units(rec->body->GetPosition());
    if (now.x == position.x && now.y == position.y &&
        rec->body->GetAngle() * degrees_per_radian == rotation_degrees)
      return;
    const b2Vec2 p = metres(position);
    const float angle = rotation_degrees / degrees_per_radian;
    if (!finite(p) || !std::isfinite(angle)) return;
    rec->body->SetTransform(p, angle);
    if (rec->body->GetType() != b2_staticBody) rec->body->SetAwake(true);
  }

  vec2 position(int body) const override {
    const body_record* rec = find(body);
    return rec ? units(rec->body->GetPosition()) : vec2{};
  }

  float rotation(int body) const override {
    const body_record* rec = find(body);
    return rec ? rec->body->GetAngle() * degrees_per_radian : 0.0f;
  }

  vec2 velocity(int body) const override {
    const body_record* rec = find(body);
    return rec ? units(rec->body->GetLinearVelocity()) : vec2{};
  }

  void set_velocity(int body, vec2 v) override {
    body_record* rec = find(body);
    const b2Vec2 mv = metres(v);
    if (!rec || rec->body->GetType() == b2_staticBody || !finite(mv)) return;
    rec->body->SetAwake(true);  // also for a zero velocity, which Box2D alone would not wake for
    rec->body->SetLinearVelocity(mv);
  }

  void add_force(int body, vec2 f) override {
    body_record* rec = find(body);
    const b2Vec2 total =
        rec ? rec->pending_force + metres(f) : b2Vec2_zero;  // mass x units/s^2 -> N
    if (!rec || !finite(total)) return;
    rec->pending_force = total;
    if (!rec->has_pending_force) forced_.push_back(body);
    rec->has_pending_force = true;
  }

  void sleep(int body) override {
    body_record* rec = find(body);
    if (!rec || rec->body->GetType() == b2_staticBody) return;
    // One asleep already, with no force waiting, has nothing left to stop.
    if (!rec->body->IsAwake() && !rec->has_pending_force) return;
    rec->body->SetAwake(false);  // stops it where it is, and drops forces not yet applied
    rec->pending_force.SetZero();
    rec->has_pending_force = false;
  }

  bool awake(int body) const override {
    const body_record* rec = find(body);
    return rec && rec->body->IsAwake();
  }

  void awake_owners(std::vector<entity_handle>& out) const override {
    for (const b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
      if (b->IsAwake() && b->GetType() != b2_staticBody)  // Box2D reads user data only unconst
        out.push_back(
            reinterpret_cast<const body_record*>(const_cast<b2Body*>(b)->GetUserData().pointer)
                ->owner);
  }

  // Forces added since the last step act during this one only; contact begins
  // are handed out once the world is unlocked again.
  void step(float dt, std::vector<contact_event>& out) override {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    for (int id : forced_) {
      body_record* rec = find(id);  // gone or put to sleep since: nothing to apply
      if (!rec || !rec->has_pending_force) continue;
      rec->body->ApplyForceToCenter(rec->pending_force, true);
      rec->pending_force.SetZero();
      rec->has_pending_force = false;
    }
    forced_.clear();
    world_.Step(dt, velocity_iterations, position_iterations);
    contacts_.hand_out(out);
  }

  int body_count() const override { return live_bodies_; }

 private:
  // Ids are never reused, so a body's id is its place in bodies_ for good.
  body_record* find(int id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= bodies_.size()) return nullptr;
    return bodies_[static_cast<std::size_t>(id)].get();
  }

  b2Vec2 metres(vec2 v) const { return b2Vec2(v.x * scale_, v.y * scale_); }
  vec2 units(const b2Vec2& v) const { return {v.x / scale_, v.y / scale_}; }

  // A collider half-size (or radius) in metres. Box2D's mass and collision
  // code divide by the area, so a zero or negative size from scene data
  // becomes the smallest size Box2D handles instead of a NaN body; a huge one
  // (Box2D fails its own assertions far beyond any real scene) the largest.
  static constexpr float largest = 1000.0f;
  float extent(float units_size) const {
    float m = std::fabs(units_size) * scale_;
    return std::isfinite(m) ? std::clamp(m, b2_linearSlop, largest) : b2_linearSlop;
  }
  // A collider's centre on its body, within the same bound: far out, float
  // precision leaves its polygon without area.
  static b2Vec2 near(b2Vec2 v) {
    auto c = [](float x) { return std::isfinite(x) ? std::clamp(x, -largest, largest) : 0.0f; };
    return b2Vec2(c(v.x), c(v.y));
  }

  // A mass set by the game replaces the density-derived one; the centre of
  // mass stays where the colliders put it and the inertia scales with it.
  static void apply_mass(body_record& rec) {
    if (rec.mass <= 0.0f || rec.body->GetType() != b2_dynamicBody) return;
    b2MassData md;
    rec.body->GetMassData(&md);
    const float old_mass = md.mass > 0.0f ? md.mass : 1.0f;
    const float about_centre = md.I - md.mass * b2Dot(md.center, md.center);
    md.I = about_centre * (rec.mass / old_mass) + rec.mass * b2Dot(md.center, md.center);
    md.mass = rec.mass;
    rec.body->SetMassData(&md);
  }

  float scale_;
  b2World world_;
  contact_collector contacts_;
  std::vector<std::unique_ptr<body_record>> bodies_;  // by id; empty once destroyed
  int live_bodies_ = 0;
  std::vector<int> forced_;  // bodies with a force for the next step
};

}  // namespace

const b2World* box2d_world_of(const physics_world& w) {
  const auto* b = dynamic_cast<const box2d_world*>(&w);
  return b ? &b->native() : nullptr;
}

std::unique_ptr<physics_world> make_physics_world(float scale, vec2 gravity) {
  return std::make_unique<box2d_world>(scale, gravity);
}

}  // namespace engine
