// The runtime: one scene at a time, its entities and components, the game
// clock, delayed and repeating calls, routines, spawning, removal and the
// frame loop. Plain C++; physics, store, presenters, audio and services are
// reached through their interfaces.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/present/presenter.h"
#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/types.h"
#include "platform/services/services.h"
#include "platform/store/store.h"

namespace engine {

constexpr float fixed_step = 0.02f;
constexpr float max_frame_time = 0.1f;  // real frame time is clamped to this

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
  vec2 position;          // canvas reference pixels
};

// Audio as the game asks for it. Each action is also recorded for the
// console's `sounds` as "music Title", "music stop", "effect Hit"...
class audio_facade {
 public:
  void set_device(audio_device* d) { device_ = d; }
  void music(const std::string& clip, const std::string& kind);
  void stop_music();
  void effect(const std::string& clip, const std::string& kind);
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

struct load_error {
  std::string file;
  std::string path;  // JSON path, e.g. /entities/3/components/0/speed
  int line = 0;      // 0 when not known
  std::string message;
  std::string text() const;  // "file:line: path: message"
};

struct scene_settings {
  engine::camera camera;
  rgba background{0.1f, 0.1f, 0.12f, 1.0f};
  float physics_scale = 1.0f;  // metres per unit
  vec2 gravity{0.0f, -9.81f};
  std::string back_binding;  // "class.op" run by the back key, if any
};

struct runtime_options {
  std::string assets_dir = "assets";
  std::uint64_t seed = 1;
};

class runtime {
 public:
  runtime(const registry& classes, runtime_options options);
  ~runtime();
  runtime(const runtime&) = delete;
  runtime& operator=(const runtime&) = delete;

  // ------------------------------------------------ for game components
  float speed() const { return speed_; }
  void set_speed(float s) { speed_ = s; }
  double now() const { return now_; }              // game-clock seconds
  float frame_delta() const { return frame_delta_; }  // real frame time x speed
  engine::store& store() { return *store_; }
  random_source& random() { return random_; }
  audio_facade& audio() { return audio_; }
  const pointer_state& pointer() const { return pointer_; }
  engine::services& services() { return services_; }
  void log(const std::string& line);

  // Replaces the scene at the end of the frame.
  void load_scene(const std::string& name);
  const std::string& scene_name() const { return scene_name_; }

  entity* find(entity_handle h) const;
  entity* find_by_name(const std::string& name) const;  // first live, scene order
  // First live component of a class by name, in scene order.
  component* first_component(const std::string& class_name) const;
  template <class T>
  T* first() const {
    for (entity* e : entities_in_order())
      if (!e->removing())
        if (T* c = e->get<T>()) return c;
    return nullptr;
  }

  entity* spawn(const template_ref& t, vec2 position, float rotation);
  void keep_across_loads(entity& e);
  void remove(entity& e, float delay = 0.0f);

  void invoke(component& c, const std::string& op, float delay);
  void invoke_repeating(component& c, const std::string& op, float first, float period);
  void start_routine(component& c, std::unique_ptr<routine> r);

  // Makes a button run `op` of component `target` (replacing the scene's
  // binding); an empty op removes the handler.
  void set_button_handler(entity& button_entity, component& target, const std::string& op);

  // ------------------------------------------ for the app, console, tests
  const registry& classes() const { return classes_; }
  // Loads now (between frames). False with errors when the scene is unsound.
  bool load_scene_now(const std::string& name, std::vector<load_error>& errors);
  // The same from JSON text (tests build small scenes this way); `name` is
  // the scene name the game sees and the file name in errors.
  bool load_scene_json(const std::string& name, const std::string& json,
                       std::vector<load_error>& errors);
  // Validates every scene and template under the assets folder.
  bool check_all(std::vector<load_error>& errors);
  std::vector<std::string> scene_names() const;

  // One whole frame of `real_dt` seconds (clamped to max_frame_time).
  void frame(double real_dt);
  // Input for the next frame.
  void set_input(const input_events& ev);
  // Runs a shown, pressable button's handler as a tap would.
  bool press(entity& button_entity);
  // Runs an operation by name on a component. False when it has no such op.
  bool run_op(component& c, const std::string& op);
  // A contact begins between two entities: both sides' callbacks, then removals.
  void contact(entity& a, entity& b, bool trigger);

  std::vector<entity*> entities_in_order() const;  // live, scene order
  const scene_settings& scene() const { return settings_; }
  engine::camera& camera() { return settings_.camera; }
  frame_view view() const;  // what a presenter draws this frame

  // Until a store is set the runtime uses one kept in memory.
  void set_store(std::unique_ptr<engine::store> s);
  void set_services(engine::services s) { services_ = s; }
  void set_log_sink(std::function<void(const std::string&)> sink) { log_sink_ = std::move(sink); }
  std::vector<std::string> take_log();
  // Shuffle component order within each phase every frame, from a seed.
  void set_shuffle(std::optional<std::uint64_t> seed);
  physics_world* physics() { return physics_.get(); }
  std::uint64_t frame_count() const { return frames_; }

 private:
  friend class entity;
  friend class scene_loader;
  struct impl;
  std::unique_ptr<impl> impl_;

  const registry& classes_;
  runtime_options options_;
  std::unique_ptr<engine::store> store_;
  random_source random_;
  audio_facade audio_;
  pointer_state pointer_;
  engine::services services_;
  std::function<void(const std::string&)> log_sink_;
  std::unique_ptr<physics_world> physics_;
  scene_settings settings_;
  std::string scene_name_;
  float speed_ = 1.0f;
  double now_ = 0.0;
  float frame_delta_ = 0.0f;
  std::uint64_t frames_ = 0;
};

}  // namespace engine
