// Test-only component classes and a small harness that loads scenes from
// JSON text and runs frames of a fixed length.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"

namespace rtest {

// Every hook and operation appends "what:entity" here.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// The probes' class-wide counts.
struct probe_counts {
  int fixed_steps = 0;
  int ticks = 0;
};

class probe : public engine::component {
 public:
  std::int32_t n = 0;
  float f = 0.5f;
  bool b = false;
  std::string s = "plain";
  engine::entity_handle target;
  engine::template_ref tmpl;
  std::int32_t hidden_field = 0;  // readable by the console, not a setting
  void note(const std::string& what) { journal().push_back(what + ":" + owner().name()); }
  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void fixed_update() override {
    ++shared<probe_counts>().fixed_steps;
    note("fixed");
  }
  void on_trigger(engine::entity& other) override { note("trigger<" + other.name() + ">"); }
  void on_collision(engine::entity& other) override { note("collide<" + other.name() + ">"); }
  void on_remove() override { note("remove"); }
  void tick() {
    ++shared<probe_counts>().ticks;
    note("tick");
  }
  void vanish() { owner().remove(); }
  void note_nothing() {}  // not registered as an operation
};

// Quiet: no journal; adds its weight to a class-wide sum each frame.
struct adder_sum {
  std::int64_t sum = 0;
};
class adder : public engine::component {
 public:
  std::int32_t weight = 1;
  void update() override { add(); }
  void add() {
    auto& sum = shared<adder_sum>().sum;
    sum = sum * 3 % 1000003 + weight;
  }
};

// The same sum, but order-independent.
struct summer_sum {
  std::int64_t sum = 0;
};
class summer : public engine::component {
 public:
  std::int32_t weight = 1;
  void update() override {
    shared<summer_sum>().sum += weight * static_cast<std::int64_t>(owner().position().x);
  }
};

// A component class no registry lists.
class unlisted : public engine::component {};

inline const engine::registry& classes() {
  static const engine::registry r = [] {
    engine::registry reg;
    reg.add(engine::class_def<probe>("probe")
                .setting("n", &probe::n)
                .setting("f", &probe::f)
                .setting("b", &probe::b)
                .setting("s", &probe::s)
                .setting("target", &probe::target)
                .setting("tmpl", &probe::tmpl)
                .field("hidden_field", &probe::hidden_field)
                .shared("ticks", &probe_counts::ticks)
                .op("tick", &probe::tick)
                .op("vanish", &probe::vanish)
                .build());
    reg.add(engine::class_def<adder>("adder")
                .setting("weight", &adder::weight)
                .block<adder_sum>()
                .build());
    reg.add(engine::class_def<summer>("summer")
                .setting("weight", &summer::weight)
                .block<summer_sum>()
                .build());
    return reg;
  }();
  return r;
}

// One test's runtime, with class-wide values of its own.
struct harness {
  engine::runtime rt;
  explicit harness(std::string assets = "/nonexistent-assets")
      : rt(classes(), {std::move(assets), 1}) {
    journal().clear();
  }
  // Loads a scene that must be sound; clears the journal afterwards unless asked not to.
  void load(const std::string& json, bool keep_journal = false) {
    std::vector<engine::load_error> errors;
    bool ok = rt.load_scene_json("test", json, errors);
    std::string all;
    for (const auto& e : errors) all += e.text() + "\n";
    ASSERT_TRUE(ok) << all;
    if (!keep_journal) journal().clear();
  }
  void frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) rt.frame(dt);
  }
  engine::entity& named(const std::string& name) {
    engine::entity* e = rt.find_by_name(name);
    EXPECT_NE(e, nullptr) << name;
    return *e;
  }
  template <class T = probe>
  T& comp(const std::string& entity_name) {
    return *named(entity_name).get<T>();
  }
  static std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(journal());
    return out;
  }
};

}  // namespace rtest
