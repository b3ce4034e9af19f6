// The drawn view: world entities out of the camera's sight are left out,
// and the draw order follows changes made between frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixture.h"

using rtest::harness;

namespace {

// Each test loads a small scene through the harness, asks the runtime for its view and reduces
// that view to the art names of its sprites, in the order drawn. One test checks which names are
// present, the other checks their sequence. Both take a fresh view after changing the camera or an
// entity, because the returned view is a value that does not follow later changes.
std::vector<std::string> arts(const engine::frame_view& v) {
  std::vector<std::string> out;
  for (const auto& it : v.items)
    if (it.kind == engine::draw_item::what::sprite) out.push_back(it.art);
  return out;
}

bool drawn(const engine::frame_view& v, const std::string& art) {
  const auto a = arts(v);
  return std::find(a.begin(), a.end(), art) != a.end();
}

// The camera sees x in [-8.89, 8.89] and y in [-5, 5].
TEST(view, leaves_out_only_what_the_camera_cannot_see) {
  harness h;
  // Bounds decide, not centres: "edge" spans x 8.8 to 9.8 and so reaches inside 8.89, while "far"
  // starts at 11.5. Scaled by 8, "long" starts at x 8. The shape counts too: "tall" reaches up to
  // y -4, "below" only to -6.5. "far_text" stays despite its distance because it carries a label,
  // and "child" lands at x 0 once its parent's 30 is added.
  h.load(R"({"entities": [
    {"name": "middle", "sprite": {"art": "middle"}},
    {"name": "edge", "position": [9.3, 0], "sprite": {"art": "edge"}},
    {"name": "corner", "position": [9.3, 5.4], "sprite": {"art": "corner"}},
    {"name": "far", "position": [12, 0], "sprite": {"art": "far"}},
    {"name": "long", "position": [12, 0], "scale": [8, 1], "sprite": {"art": "long"}},
    {"name": "below", "position": [0, -7], "shape": {"size": [1, 1]}, "sprite": {"art": "below"}},
    {"name": "tall", "position": [0, -7], "shape": {"size": [1, 6]}, "sprite": {"art": "tall"}},
    {"name": "far_text", "position": [40, 0], "sprite": {"art": "far_text"}, "label": {"text": "hi"}},
    {"name": "holder", "position": [30, 0], "children": [
      {"name": "child", "position": [-30, 0], "sprite": {"art": "child"}}]}]})");
  const engine::frame_view v = h.rt.view();
  for (const char* seen : {"middle", "edge", "corner", "long", "tall", "far_text", "child"})
    EXPECT_TRUE(drawn(v, seen)) << seen;
  for (const char* unseen : {"far", "below"}) EXPECT_FALSE(drawn(v, unseen)) << unseen;

  // The camera moves: what it now sees is drawn, what it left is not.
  h.rt.camera().center = {12.0f, 0.0f};
  // With the centre at x 12 the view covers about 3.11 to 20.89, so "middle", ending at 0.5, drops
  // out.
  const engine::frame_view moved = h.rt.view();
  EXPECT_TRUE(drawn(moved, "far"));
  EXPECT_FALSE(drawn(moved, "middle"));
}

TEST(view, draw_order_follows_layers_changed_between_frames) {
  harness h;
  h.load(R"({"entities": [
    {"name": "a", "sprite": {"art": "a", "layer": 1}},
    {"name": "b", "sprite": {"art": "b", "layer": 2}},
    {"name": "c", "sprite": {"art": "c", "layer": 3}}]})");
  EXPECT_EQ(arts(h.rt.view()), (std::vector<std::string>{"a", "b", "c"}));
  // A second view with nothing changed must repeat the same order.
  EXPECT_EQ(arts(h.rt.view()), (std::vector<std::string>{"a", "b", "c"}));
  h.named("a").sprite()->layer = 5;
  h.rt.frame(0.02);
  EXPECT_EQ(arts(h.rt.view()), (std::vector<std::string>{"b", "c", "a"}));
  h.named("c").sprite()->order = -1;
  h.named("c").sprite()->layer = 2;  // same layer as b, lower order
  // No frame runs between these edits and the view, so the view itself must pick up the new order.
  EXPECT_EQ(arts(h.rt.view()), (std::vector<std::string>{"c", "b", "a"}));
  h.named("b").show(false);
  EXPECT_EQ(arts(h.rt.view()), (std::vector<std::string>{"c", "a"}));
}

}  // namespace
