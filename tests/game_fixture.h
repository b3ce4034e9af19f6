// What every game module's tests share: the class list of the modules under
// test, a runtime to load scenes into and run frames, and the lookups tests
// read entities with. Class-wide values belong to the runtime, so each new
// runtime starts from the state a new process has.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/temp_folder.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"

namespace game_test {

// One registry per list of modules, built once for the test program.
template <void (*... Register)(engine::registry&)>
const engine::registry& classes_of() {
  static const engine::registry r = [] {
    engine::registry reg;
    (Register(reg), ...);
    return reg;
  }();
  return r;
}

inline std::string assets_dir() {
  const char* a = std::getenv("ALIFTAXI_ASSETS");
  return a ? a : "assets";
}

inline std::string error_text(const std::vector<engine::load_error>& errors) {
  std::string all;
  for (const auto& e : errors) all += e.text() + "\n";
  return all;
}

class runtime_test : public ::testing::Test {
 protected:
  // The classes of the modules under test.
  virtual const engine::registry& classes() const = 0;
  // Where scenes are read from: the real assets unless a fixture has its own.
  virtual std::string assets() const { return assets_dir(); }

  void SetUp() override { set_up_ = true; }
  void TearDown() override { rt.reset(); }

  // A new runtime. With a shuffle seed components run shuffled within each
  // phase, so no behaviour may lean on an order the game does not promise.
  void make_runtime(std::uint64_t seed, std::optional<std::uint64_t> shuffle) {
    if (!set_up_) ADD_FAILURE() << "a fixture's SetUp must run runtime_test::SetUp first";
    rt.reset();
    rt = std::make_unique<engine::runtime>(classes(), engine::runtime_options{assets(), seed});
    rt->set_shuffle(shuffle);
  }
  // Class-wide state back to what the test started with, as a new process
  // would find it (the runtime is the test's to renew).
  void restore_class_state() {
    if (rt) rt->reset_class_values();
  }
  // A class-wide block of the test's runtime.
  template <class S>
  S& shared() const {
    return rt->shared<S>();
  }

  // A scene from JSON text, which must load.
  void load_json(const std::string& name, const std::string& json) {
    std::vector<engine::load_error> errors;
    const bool ok = rt->load_scene_json(name, json, errors);
    ASSERT_TRUE(ok) << error_text(errors);
  }
  // A scene from the assets folder, which must load without a complaint; the
  // frame after it starts it.
  void load_scene(const std::string& name) {
    std::vector<engine::load_error> errors;
    const bool ok = rt->load_scene_now(name, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.text();
    ASSERT_TRUE(ok) << name;
  }
  // Frames of frame_length by default (1/50 s: exactly one physics step each at speed 1).
  void frames(int n = 1) { frames(n, frame_length); }
  void frames(int n, double dt) {
    for (int k = 0; k < n; ++k) rt->frame(dt);
  }

  // The first live entity of that name, or null.
  engine::entity* find(const std::string& n) const { return rt->find_by_name(n); }
  // The entity of that name, which must be there.
  engine::entity& named(const std::string& n) const {
    engine::entity* e = find(n);
    if (e == nullptr) {
      ADD_FAILURE() << "no entity " << n;
      throw std::runtime_error("no entity " + n);
    }
    return *e;
  }
  std::string text_of(const std::string& n) const {
    const engine::label* l = named(n).label();
    return l ? l->text : "(no label)";
  }
  // Shown by its own flag; active: there, and shown with all its parents.
  bool shown(const std::string& n) const { return named(n).shown_self(); }
  bool active(const std::string& n) const {
    const engine::entity* e = find(n);
    return e != nullptr && e->active();
  }
  template <class T>
  T& first() const {
    T* c = rt->first<T>();
    if (c == nullptr) {
      ADD_FAILURE() << "no component of the asked class";
      throw std::runtime_error("no component of the asked class");
    }
    return *c;
  }
  // Runs an operation of the first component of class T.
  template <class T>
  void run_op(const std::string& op) {
    ASSERT_TRUE(rt->run_op(first<T>(), op)) << op;
  }

  engine::store& store() { return rt->store(); }
  std::vector<std::string> sounds() { return rt->audio().take_actions(); }
  std::vector<std::string> log() { return rt->take_log(); }

  std::unique_ptr<engine::runtime> rt;
  double frame_length = 0.02;

 private:
  bool set_up_ = false;
};

// A runtime over small scenes written for one test: scene files go into a
// fresh assets folder of the test's own, so loaders and reloads run for real.
class scene_test : public runtime_test {
 protected:
  void SetUp() override {
    runtime_test::SetUp();
    std::filesystem::create_directories(dir_.path / "scenes");
    frame_length = 1.0 / 60.0;
    make_runtime(1, std::nullopt);
  }
  std::string assets() const override { return dir_.path.string(); }

  // A scene file the loaders can reach by name.
  void scene_file(const std::string& name, const std::string& json) {
    std::ofstream(dir_.path / "scenes" / (name + ".json")) << json;
  }
  // Writes the scene under `name` and loads it.
  void load(const std::string& name, const std::string& json) {
    scene_file(name, json);
    load_scene(name);
  }

 private:
  test_kit::temp_folder dir_;
};

// JSON of a canvas entity with a label, and optionally components.
inline std::string label_entity(const std::string& name, const std::string& components = "",
                                bool shown = true) {
  std::string e = R"({"name": ")" + name + R"(", "shown": )" + (shown ? "true" : "false") +
                  R"(, "ui": {"anchor": [0.5, 0.5], "size": [200, 40]}, "label": {"text": ")" +
                  name + R"("})";
  if (!components.empty()) e += R"(, "components": [)" + components + "]";
  return e + "}";
}

inline std::string scene_of(const std::vector<std::string>& entities) {
  std::string s = R"({"entities": [)";
  for (size_t i = 0; i < entities.size(); ++i) s += (i ? ", " : "") + entities[i];
  return s + "]}";
}

}  // namespace game_test
