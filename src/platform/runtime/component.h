// The base class of every game component. Through rt() it reaches the
// engine's narrow game_context, never the host's runtime.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "platform/runtime/class_store.h"
#include "platform/runtime/types.h"

namespace engine {

class entity;
class game_context;
class runtime;
struct class_info;

// Which member function an operation runs: its pointer's type and bits, so
// that a typed call (`invoke(&craft::hit, 1)`) finds the operation registered
// for it, and runs under its registered name like a call by name.
class op_key {
 public:
  template <class B>
  static op_key of(void (B::*fn)()) {
    static_assert(sizeof(fn) <= sizeof(bits_), "member function pointer too wide");
    op_key k(typeid(fn));
    std::memcpy(k.bits_.data(), &fn, sizeof(fn));
    return k;
  }
  bool operator==(const op_key& o) const { return type_ == o.type_ && bits_ == o.bits_; }

 private:
  explicit op_key(std::type_index t) : type_(t) {}
  std::type_index type_;
  std::array<unsigned char, 2 * sizeof(void*)> bits_{};
};

class component {
 public:
  virtual ~component() = default;

  // Lifecycle hooks, called by the runtime in the frame order of the design
  // guide. A component on a hidden entity gets none of them until shown.
  virtual void awake() {}      // created (first time its entity is active)
  virtual void on_enable() {}  // each time its entity becomes active
  virtual void start() {}      // at the next start phase after creation
  // per-frame step; one that is not overridden is noted and not called again
  virtual void update() { no_update_ = true; }
  // every 0.02 s fixed step of game time (not overridden: noted likewise)
  virtual void fixed_update() { no_fixed_update_ = true; }
  virtual void on_trigger(entity& /*other*/) {}
  virtual void on_collision(entity& /*other*/) {}
  virtual void on_remove() {}  // the entity is being removed or the scene unloaded

  entity& owner() const { return *owner_; }
  game_context& rt() const;
  const class_info& info() const { return *info_; }
  const std::string& class_name() const;
  bool started() const { return started_; }
  // A class-wide block of this runtime (`class_def::shared` declares it).
  template <class S>
  S& shared() const {
    return class_values().get<S>();
  }

  // --- conveniences over the runtime, all on the game clock ---
  // Frame time seen by per-frame steps: real frame time x clock speed.
  float delta_time() const;
  // Runs this component's own registered operation `op` after `delay` s.
  void invoke(const std::string& op, float delay);
  // First run after `first` s, then every `period` s, while the entity lives.
  void invoke_repeating(const std::string& op, float first, float period);
  // The same by member function (`invoke(&itemuse::bombWaiting, 1)`): it must
  // be registered as an operation of this component's class (else
  // std::logic_error), and runs under that name.
  template <class B>
  void invoke(void (B::*op)(), float delay) {
    invoke(op_name(op_key::of(op)), delay);
  }
  template <class B>
  void invoke_repeating(void (B::*op)(), float first, float period) {
    invoke_repeating(op_name(op_key::of(op)), first, period);
  }
  // Copy of a template named after it plus "(Clone)"; null if `t` is empty.
  entity* spawn(const template_ref& t, vec2 position, float rotation);
  // The entity a handle field refers to, or null when it is gone or empty.
  entity* resolve(entity_handle h) const;
  // The name this class registered the operation under (std::logic_error
  // when it registered none for that member function).
  const std::string& op_name(const op_key& key) const;

 private:
  class_store& class_values() const;
  friend class runtime;
  entity* owner_ = nullptr;
  runtime* runtime_ = nullptr;
  const class_info* info_ = nullptr;
  bool awoken_ = false;
  bool started_ = false;
  bool alive_ = true;
  bool no_update_ = false;        // its class has no per-frame step
  bool no_fixed_update_ = false;  // nor a fixed step
  std::uint64_t start_ticket_ = 0;
};

}  // namespace engine
