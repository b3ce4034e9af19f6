// The host's side of the runtime: one scene at a time, its entities and
// components, the game clock, calls and routines, spawning, removal and the
// frame loop, for the app, the console and the tests. Game components see
// only game_context. Plain C++; physics, store, presenters, audio and
// services are reached through their interfaces.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/frame_view.h"
#include "platform/runtime/game_context.h"
#include "platform/runtime/input.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/scene_loader.h"
#include "platform/runtime/types.h"
#include "platform/store/store.h"

namespace engine {

constexpr double fixed_step = 0.02;     // seconds of game time, the one fixed step
constexpr float max_frame_time = 0.1f;  // real frame time is clamped to this

struct runtime_options {
  std::string assets_dir = "assets";
  std::uint64_t seed = 1;
};

class runtime final : public game_context {
 public:
  runtime(const registry& classes, runtime_options options);
  ~runtime();
  runtime(const runtime&) = delete;
  runtime& operator=(const runtime&) = delete;

  // ------------------------------------------------ what game components see
  float speed() const override { return clock_held_ ? 0.0f : speed_; }
  void set_speed(float s) override { speed_ = s; }
  void hold_clock(bool held) override { clock_held_ = held; }
  void focus(entity* button_entity) override;
  double now() const override { return now_; }
  engine::store& store() override { return *store_; }
  random_source& random() override { return random_; }
  // The seed this run's random source started from (reseeding leaves it).
  std::uint64_t start_seed() const { return options_.seed; }
  audio_facade& audio() override { return audio_; }
  // The pointer as the window gave it (the host's view), and as game code
  // sees it: without a touch that went down on a button.
  const pointer_state& pointer() const;
  const pointer_state& game_pointer() const override;
  engine::services& services() override { return services_; }
  void log(const std::string& line) override;
  void load_scene(const std::string& name) override;
  const std::string& scene_name() const override;
  component* first_component(const std::string& class_name) const override;
  component* first_of(std::type_index type) const override;
  class_store& class_values() override { return class_values_; }
  const class_store& class_values() const override { return class_values_; }
  // Every class-wide value back to what a new runtime starts with.
  void reset_class_values() { class_values_ = classes_.make_store(); }
  void keep_across_loads(entity& e) override;
  bool press(entity& button_entity) override;
  void set_button_handler(entity& button_entity, component& target, const std::string& op) override;
  void start_routine(component& c, std::unique_ptr<routine> r) override;

  // ------------------------------------------ for the app, console, tests
  float frame_delta() const { return frame_delta_; }  // real frame time x speed
  entity* find(entity_handle h) const;
  entity* find_by_name(const std::string& name) const;  // first live, scene order
  template <class T>
  T* first() const {
    for (entity* e : entities_in_order())
      if (!e->removing())
        if (T* c = e->get<T>()) return c;
    return nullptr;
  }

  entity* spawn(const template_ref& t, vec2 position, float rotation);
  void remove(entity& e, float delay = 0.0f);

  void invoke(component& c, const std::string& op, float delay);
  void invoke_repeating(component& c, const std::string& op, float first, float period);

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
  // Reads and builds the shared templates now rather than at the first load,
  // so a host can do it while it waits for something else.
  void prepare_scenes();

  // One whole frame of `real_dt` seconds (clamped to max_frame_time).
  void frame(double real_dt);
  // Input for the next frame.
  void set_input(const input_events& ev);
  // What a press of this button would run now: the component (null when
  // none is live), with the class and operation it is bound to; press and the
  // console's `press` both ask this.
  struct press_target {
    component* target = nullptr;
    std::string class_name;
    std::string op;
  };
  press_target target_of(const entity& button_entity) const;
  // The button the keys and controllers are on: set by an arrow key or Tab
  // that no button carries, cleared by the pointer; null when none or when
  // it can no longer be pressed.
  entity* focused() const;
  // Runs an operation by name on a component. False when it has no such op.
  bool run_op(component& c, const std::string& op);
  // A contact begins between two entities: both sides' callbacks, then removals.
  void contact(entity& a, entity& b, bool trigger);

  std::vector<entity*> entities_in_order() const;  // live, scene order
  const scene_settings& scene() const;
  const engine::camera& camera() const override;
  engine::camera& camera();
  frame_view view() const;  // what a presenter draws this frame
  // Where view() draws a world entity (blended between fixed steps).
  vec2 drawn_position(const entity& e) const;

  // Until a store is set the runtime uses one kept in memory.
  void set_store(std::unique_ptr<engine::store> s);
  void set_services(engine::services s) { services_ = s; }
  void set_log_sink(std::function<void(const std::string&)> sink) { log_sink_ = std::move(sink); }
  std::vector<std::string> take_log();
  // Shuffle component order within each phase every frame, from a seed.
  void set_shuffle(std::optional<std::uint64_t> seed);
  physics_world* physics();
  std::uint64_t frame_count() const { return frames_; }

 private:
  friend class entity;
  struct impl;
  std::unique_ptr<impl> impl_;

  const registry& classes_;
  class_store class_values_;  // this runtime's own, fresh from the classes
  runtime_options options_;
  std::unique_ptr<engine::store> store_;
  random_source random_;
  audio_facade audio_;
  engine::services services_;
  std::function<void(const std::string&)> log_sink_;
  float speed_ = 1.0f;
  bool clock_held_ = false;  // a panel holds the game still; speed_ is kept as set
  double now_ = 0.0;
  float frame_delta_ = 0.0f;
  std::uint64_t frames_ = 0;
};

}  // namespace engine
