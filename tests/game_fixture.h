// What every game module's tests share: the class list of the modules under
// test, the assets folder, and a runtime to load scenes into and run frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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
  // A new runtime over the real assets; components run shuffled within each
  // phase, so no behaviour may lean on an order the game does not promise.
  void make_runtime(const engine::registry& classes, std::uint64_t seed, std::uint64_t shuffle) {
    rt.reset();
    rt = std::make_unique<engine::runtime>(classes, engine::runtime_options{assets_dir(), seed});
    rt->set_shuffle(shuffle);
  }
  // A scene from JSON text, which must load.
  void load_json(const std::string& name, const std::string& json) {
    std::vector<engine::load_error> errors;
    const bool ok = rt->load_scene_json(name, json, errors);
    ASSERT_TRUE(ok) << error_text(errors);
  }
  // A real scene from the assets folder; the frame after it starts it.
  void load_scene(const std::string& name) {
    std::vector<engine::load_error> errors;
    const bool ok = rt->load_scene_now(name, errors);
    ASSERT_TRUE(ok) << error_text(errors);
  }
  // Frames of 1/50 s by default: exactly one physics step each at speed 1.
  void frames(int n, double dt = 0.02) {
    for (int k = 0; k < n; ++k) rt->frame(dt);
  }
  // The label text of entity `n`, or `missing` when it has none.
  std::string label_or(const std::string& n, const std::string& missing) const {
    engine::entity* e = rt->find_by_name(n);
    return e && e->label() ? e->label()->text : missing;
  }

  std::unique_ptr<engine::runtime> rt;
};

}  // namespace game_test
