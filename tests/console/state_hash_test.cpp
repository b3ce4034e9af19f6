// The state hash: the same session gives the same hash, and each kind of
// state the game decides moves it; drawing leaves it alone.
#include "platform/console/state_hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/runtime/entity.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/store/store.h"

namespace engine {
namespace {

// `level` rises with every update, so the state differs between sessions of different length even
// where nothing else moves.
struct gauge : component {
  std::int32_t level = 0;
  entity_handle target;
  void update() override { ++level; }
};
// Not a component: it holds the value that the class registers as shared, which a test reaches
// through rt.shared rather than through an instance.
struct gauge_count {
  std::int32_t shared_count = 0;
};
// The lambda fills the registry once, on the first call, and every session then uses that same
// object.
const registry& classes() {
  static const registry r = [] {
    registry r;
    r.add(class_def<gauge>("gauge")
              .setting("target", &gauge::target)
              .field("level", &gauge::level)
              .shared("count", &gauge_count::shared_count)
              .build());
    return r;
  }();
  return r;
}

// Each entity is there for something a test changes: `g` has the gauge and a tinted shape, `box` a
// dynamic body with a velocity, `caption` a text and an entity to remove.
const char* scene_json = R"json({"entities": [
  {"name": "g", "position": [1, 2], "shape": {"form": "rect", "color": [1, 0, 0, 1]},
   "components": [{"class": "gauge", "target": "@box"}]},
  {"name": "box", "position": [0, 5], "body": {"type": "dynamic"}, "colliders": [{"box": [1, 1]}]},
  {"name": "caption", "ui": {"size": [100, 40]}, "label": {"text": "hi"}}]})json";

// Every call builds a new runtime with the same options, an empty store and the same scene, then
// runs equal steps of 0.02, so 30 frames cover 0.6 seconds. Sessions with the same frame count
// should therefore match.
std::unique_ptr<runtime> session(int frames) {
  auto rt = std::make_unique<runtime>(classes(), runtime_options{"assets", 1});
  rt->set_store(make_memory_store());
  std::vector<load_error> errors;
  EXPECT_TRUE(rt->load_scene_json("gauges", scene_json, errors));
  for (int k = 0; k < frames; ++k) rt->frame(0.02);
  return rt;
}

TEST(state_hash, the_same_session_gives_the_same_hash_in_sixteen_hex_digits) {
  const std::string a = state_hash(*session(30));
  // The second hash comes from a separately built runtime, so a hash that took in addresses or
  // other per-object accidents would be caught here.
  EXPECT_EQ(a, state_hash(*session(30)));
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
  EXPECT_NE(a, state_hash(*session(31))) << "one frame more: the clock, the falling box, the gauge";
}

TEST(state_hash, each_kind_of_game_state_moves_it) {
  // Each change is followed by a frame of no time, which removals need.
  auto plain = session(10);
  // The changed sessions run this extra frame too. Without it here, the frame itself could account
  // for a difference and hide a change the hash misses.
  plain->frame(0.0);
  const std::string base = state_hash(*plain);
  plain.reset();
  const std::vector<std::pair<const char*, std::function<void(runtime&)>>> changes = {
      {"a store key", [](runtime& rt) { rt.store().set_int("playtoken", 3); }},
      {"a float's sign in the store", [](runtime& rt) { rt.store().set_float("Time", -0.0f); }},
      {"a class-wide field", [](runtime& rt) { rt.shared<gauge_count>().shared_count = 1; }},
      {"an instance field", [](runtime& rt) { rt.first<gauge>()->level += 1; }},
      {"a place",
       [](runtime& rt) {
         // Only y differs from the scene's [1, 2].
         rt.find_by_name("g")->set_position({1.0f, 2.5f});
       }},
      {"shown", [](runtime& rt) { rt.find_by_name("g")->show(false); }},
      {"a tint",
       [](runtime& rt) {
         rt.find_by_name("g")->set_color({1, 1, 0, 1});
       }},
      {"a label", [](runtime& rt) { rt.find_by_name("caption")->set_text("ho"); }},
      {"a velocity",
       [](runtime& rt) {
         // The frame that follows has no time in which to carry the box away, so the velocity
         // itself has to count and not the place it leads to.
         rt.find_by_name("box")->set_velocity({1.0f, 0.0f});
       }},
      {"an entity gone", [](runtime& rt) { rt.find_by_name("caption")->remove(); }},
  };
  for (const auto& [what, change] : changes) {
    // A fresh session for each change keeps them from adding up, so every entry must move the hash
    // by itself.
    auto rt = session(10);
    change(*rt);
    rt->frame(0.0);
    EXPECT_NE(state_hash(*rt), base) << what;
  }
}

TEST(state_hash, drawing_leaves_it_alone) {
  auto rt = session(10);
  const std::string before = state_hash(*rt);
  // Drawing is repeated without a frame between, so state that piles up from one view to the next
  // would show as well.
  for (int k = 0; k < 3; ++k) rt->view();
  EXPECT_EQ(state_hash(*rt), before);
}

}  // namespace
}  // namespace engine
