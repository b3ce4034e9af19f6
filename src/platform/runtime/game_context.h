// The one door game components come through to reach the engine: exactly
// what they use (the clock, the store, randomness, sound, services, the
// pointer, the log, scene changes, button handlers and routines). The host's
// side (frames, input, loading now, the view) is in runtime.h, which game
// code never includes.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/base/vec2.h"
#include "platform/runtime/async_op.h"
#include "platform/runtime/class_store.h"
#include "platform/runtime/component.h"
#include "platform/runtime/frame_view.h"
#include "platform/runtime/services.h"
#include "platform/store/store.h"

namespace engine {

class audio_device;
class component;
class entity;

// The engine's one seedable random source.
class random_source {
 public:
  explicit random_source(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  // Uniform integer in [a, b - 1], without modulo bias; a when b <= a.
  std::int32_t range(std::int32_t a, std::int32_t b);
  std::mt19937_64& generator() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

struct pointer_state {
  bool pressed = false;   // went down this frame
  bool held = false;      // is down
  bool released = false;  // went up this frame
  // Went up this frame ending a touch that went down on a shown, pressable
  // button: that touch is the button's, so pressed, held and released above
  // leave it out (it is no jump); a component beside the button reads this.
  bool button_tap = false;
  // The button that release pressed, chosen as the runtime chooses (drawn
  // on top, its panel settled); none when it fell on no button.
  entity_handle tapped;
  vec2 position;  // canvas reference pixels
};

// Audio as the game asks for it. Each action is also recorded for the
// console's `sounds` as "music Title", "music stop", "effect Hit"...
class audio_facade {
 public:
  void set_device(audio_device* d) { device_ = d; }
  void music(const std::string& clip, const std::string& kind);
  void stop_music();
  void effect(const std::string& clip, const std::string& kind);
  // A presentation sound beside the sound manager (a cue, a spoken letter
  // name): a clip on the effect channels, so it follows the effects volume
  // and mute, listed as `heard` ("cue jump", "voice 3").
  void cue(const std::string& clip, const std::string& heard);
  // A letter's spoken name: the music and the other effects dip under it.
  void voice(const std::string& clip, const std::string& heard);
  std::vector<std::string> take_actions();

 private:
  audio_device* device_ = nullptr;
  std::vector<std::string> actions_;
};

// A routine resumes each time the operation it waits for has completed.
class routine {
 public:
  virtual ~routine() = default;
  // Runs until the next wait: returns the operation to wait for, or null
  // when the routine has finished.
  virtual std::shared_ptr<async_op> resume() = 0;
};

class game_context {
 public:
  virtual float speed() const = 0;
  virtual void set_speed(float s) = 0;
  // While held, the clock stands still (speed() reads 0) whatever speed is
  // set meanwhile; letting go runs it on at the speed last set.
  virtual void hold_clock(bool held) = 0;
  virtual double now() const = 0;  // game-clock seconds
  virtual engine::store& store() = 0;
  virtual random_source& random() = 0;
  virtual audio_facade& audio() = 0;
  // The pointer; a touch that went down on a shown, pressable button is the
  // button's alone and is not seen here.
  const pointer_state& pointer() const { return game_pointer(); }
  virtual const pointer_state& game_pointer() const = 0;
  virtual engine::services& services() = 0;
  virtual void log(const std::string& line) = 0;

  // Replaces the scene at the end of the frame.
  virtual void load_scene(const std::string& name) = 0;
  virtual const std::string& scene_name() const = 0;
  // Where the scene's camera looks.
  virtual const engine::camera& camera() const = 0;
  // First live component of a class by name, in scene order; null when none.
  virtual component* first_component(const std::string& class_name) const = 0;
  // The same by C++ class: T as the registry lists it (under any of its names).
  template <class T>
  T* first() const {
    return static_cast<T*>(first_of(typeid(T)));
  }
  virtual component* first_of(std::type_index type) const = 0;
  // This runtime's class-wide values (made fresh with it).
  virtual class_store& class_values() = 0;
  virtual const class_store& class_values() const = 0;
  template <class S>
  S& shared() {
    return class_values().get<S>();
  }
  // The entity (taken from its parent) stays when the scene is replaced.
  virtual void keep_across_loads(entity& e) = 0;
  // Makes a button run `op` of component `target` (replacing the scene's
  // binding); an empty op removes the handler.
  // Runs a shown, pressable button's handler as a tap would; false when it
  // took no press.
  virtual bool press(entity& button_entity) = 0;
  // Puts the keys' and controllers' focus on that button (null: on none).
  virtual void focus(entity* button_entity) = 0;
  virtual void set_button_handler(entity& button_entity, component& target,
                                  const std::string& op) = 0;
  // The same by member function, registered as an operation of the target.
  template <class B>
  void set_button_handler(entity& button_entity, component& target, void (B::*op)()) {
    set_button_handler(button_entity, target, target.op_name(op_key::of(op)));
  }
  // Runs `r` until its first wait, then again each frame its wait is done,
  // while the component's entity lives.
  virtual void start_routine(component& c, std::unique_ptr<routine> r) = 0;

 protected:
  ~game_context() = default;
};

}  // namespace engine
