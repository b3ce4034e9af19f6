// A runtime over small scenes written for one test: scene files go into a
// fresh assets folder of the test's own, so loaders and reloads run for real.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "shell/register_shell.h"
#include "platform/runtime/runtime.h"
#include "shell/playtokenad.h"
#include "shell/resultbutton.h"
#include "shell/soundmanager.h"

namespace game::testing {

// Class-wide state lives for the process; each test starts from process start.
inline void reset_shared_state() {
  voreladsshown_state::playtokenad = false;
  resultbutton::result = false;
  soundmanager::Soundmanager = nullptr;
  soundmanager::playingBGM = BGMType::None;
  soundmanager::missing_reported = false;
}

class scene_test : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_shared_state();
    reset_module_state();
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("aliftaxi-shell-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir_ / "scenes");
    register_modules(classes_);
    engine::runtime_options options;
    options.assets_dir = dir_.string();
    rt_ = std::make_unique<engine::runtime>(classes_, options);
  }

  void TearDown() override {
    rt_.reset();
    reset_shared_state();
    reset_module_state();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  virtual void register_modules(engine::registry& r) { register_shell(r); }
  // Class-wide state of further modules a test uses.
  virtual void reset_module_state() {}

  // A scene file the loaders can reach by name.
  void scene_file(const std::string& name, const std::string& json) {
    std::ofstream(dir_ / "scenes" / (name + ".json")) << json;
  }

  // Loads a scene now, from a file written by scene_file.
  void load(const std::string& name) {
    std::vector<engine::load_error> errors;
    bool ok = rt_->load_scene_now(name, errors);
    for (const auto& e : errors) ADD_FAILURE() << e.text();
    ASSERT_TRUE(ok) << name;
  }

  // Writes the scene under `name` and loads it.
  void load(const std::string& name, const std::string& json) {
    scene_file(name, json);
    load(name);
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) rt_->frame(1.0 / 60.0);
  }

  engine::entity& named(const std::string& name) {
    engine::entity* e = rt_->find_by_name(name);
    if (e == nullptr) {
      ADD_FAILURE() << "no entity " << name;
      throw std::runtime_error("no entity " + name);
    }
    return *e;
  }

  std::string text(const std::string& name) {
    engine::label* l = named(name).label();
    return l ? l->text : "(no label)";
  }

  bool shown(const std::string& name) { return named(name).shown_self(); }

  template <class T>
  T& first() {
    T* c = rt_->first<T>();
    if (c == nullptr) throw std::runtime_error("no component of the asked class");
    return *c;
  }

  // Runs an operation of the first component of class T.
  template <class T>
  void run(const std::string& op) {
    ASSERT_TRUE(rt_->run_op(first<T>(), op)) << op;
  }

  engine::store& store() { return rt_->store(); }
  engine::runtime& rt() { return *rt_; }

  std::vector<std::string> sounds() { return rt_->audio().take_actions(); }
  std::vector<std::string> log() { return rt_->take_log(); }

  engine::registry classes_;
  std::unique_ptr<engine::runtime> rt_;

 private:
  std::filesystem::path dir_;
};

// JSON of a canvas entity with a label, and optionally components.
inline std::string label_entity(const std::string& name, const std::string& components = "",
                                bool shown = true) {
  std::string e = R"({"name": ")" + name + R"(", "shown": )" + (shown ? "true" : "false") +
                  R"(, "ui": {"anchor": [0.5, 0.5], "size": [200, 40]}, "label": {"text": ")" + name +
                  R"("})";
  if (!components.empty()) e += R"(, "components": [)" + components + "]";
  return e + "}";
}

inline std::string scene_of(const std::vector<std::string>& entities) {
  std::string s = R"({"entities": [)";
  for (size_t i = 0; i < entities.size(); ++i) s += (i ? ", " : "") + entities[i];
  return s + "]}";
}

}  // namespace game::testing
