// Buttons, pointer and keys, canvas rectangles, the drawn view and the
// on-screen test.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

using rtest::harness;
using rtest::probe;
using rtest::probe_counts;

namespace {

const char* buttons = R"({"back": "probe.tick", "entities": [
  {"name": "own", "ui": {"anchor": [0, 0], "offset": [100, 50], "size": [200, 100]},
   "button": {"op": "probe.tick", "key": "Space"}, "label": {"text": "Go"},
   "components": [{"class": "probe"}]},
  {"name": "far", "ui": {"anchor": [1, 1], "offset": [-100, -50], "size": [200, 100]},
   "button": {"op": "probe.tick", "pressable": false}},
  {"name": "lone", "button": {"op": "probe.tick"}},
  {"name": "first", "components": [{"class": "probe"}]}]})";

TEST(buttons, press_runs_own_component_else_first_of_class_only_when_shown_and_pressable) {
  harness h;
  h.load(buttons);
  // "first" comes later in scene order than "own", so the own entity wins.
  EXPECT_TRUE(h.rt.press(h.named("own")));
  EXPECT_EQ(harness::take(), (std::vector<std::string>{"tick:own"}));
  // Move the probe-less button's target: the first live probe is on "own".
  EXPECT_TRUE(h.rt.press(h.named("lone")));
  EXPECT_EQ(harness::take(), (std::vector<std::string>{"tick:own"}));
  EXPECT_FALSE(h.rt.press(h.named("far")));  // not pressable
  h.named("own").show(false);
  harness::take();
  EXPECT_FALSE(h.rt.press(h.named("own")));  // hidden
  h.named("own").show(true);
  // A handler set at run time replaces the binding.
  h.rt.set_button_handler(h.named("own"), h.comp("first"), "vanish");
  EXPECT_TRUE(h.rt.press(h.named("own")));
  EXPECT_EQ(h.rt.find_by_name("first"), nullptr);
  h.rt.set_button_handler(h.named("own"), h.comp("own"), "");
  harness::take();
  EXPECT_TRUE(h.rt.press(h.named("own")));
  EXPECT_EQ(harness::take(), (std::vector<std::string>{"tick:own"}));
}

TEST(buttons, pointer_release_keys_and_back_run_through_the_frame) {
  harness h;
  h.load(buttons);
  h.rt.frame(0.02);
  auto ticks = [&h] { return h.rt.shared<probe_counts>().ticks; };
  engine::input_events down;
  down.pointer_down = down.pointer_held = true;
  down.pointer = {150, 80};
  h.rt.set_input(down);
  h.rt.frame(0.02);
  EXPECT_TRUE(h.rt.pointer().pressed);
  EXPECT_TRUE(h.named("own").button_held());
  EXPECT_EQ(ticks(), 0);
  h.rt.frame(0.02);
  EXPECT_FALSE(h.rt.pointer().pressed);
  EXPECT_TRUE(h.rt.pointer().held);
  engine::input_events up;
  up.pointer_up = true;
  up.pointer = {150, 80};
  h.rt.set_input(up);
  h.rt.frame(0.02);
  EXPECT_TRUE(h.rt.pointer().released);
  EXPECT_FALSE(h.named("own").button_held());
  EXPECT_EQ(ticks(), 1);
  up.pointer = {400, 80};  // outside every rectangle
  h.rt.set_input(up);
  h.rt.frame(0.02);
  up.pointer = {1100, 640};  // over the button that is not pressable
  h.rt.set_input(up);
  h.rt.frame(0.02);
  EXPECT_EQ(ticks(), 1);
  engine::input_events keys;
  keys.keys_down = {"Space", "Up"};
  keys.back = true;
  h.rt.set_input(keys);
  h.rt.frame(0.02);
  EXPECT_EQ(ticks(), 3);  // the key's button and the back binding
}

TEST(buttons, a_tap_goes_to_the_button_drawn_on_top) {
  // A popup's button (a child of the first button, on a higher layer) lies
  // over a later button of the screen: the tap is the popup's, as drawn.
  harness h;
  h.load(R"({"entities": [
    {"name": "under_popup", "ui": {"anchor": [0, 0], "offset": [100, 50], "size": [200, 100]},
     "button": {"op": "probe.tick"}, "components": [{"class": "probe"}],
     "children": [{"name": "popup", "ui": {"anchor": [0.5, 1], "offset": [0, 60], "size": [200, 100]},
       "label": {"text": "Watch", "layer": 32}, "button": {"op": "probe.tick"}, "components": [{"class": "probe"}]}]},
    {"name": "covered", "ui": {"anchor": [0, 0], "offset": [100, 160], "size": [200, 100]},
     "button": {"op": "probe.tick"}, "components": [{"class": "probe"}]}]})");
  h.rt.frame(0.02);
  harness::take();
  for (bool down : {true, false}) {
    engine::input_events ev;
    (down ? ev.pointer_down : ev.pointer_up) = true;
    ev.pointer_held = down;
    ev.pointer = {100, 150};  // inside both "popup" and "covered"
    h.rt.set_input(ev);
    h.rt.frame(0.02);
  }
  std::vector<std::string> ticks;
  for (const std::string& c : harness::take())
    if (c.rfind("tick:", 0) == 0) ticks.push_back(c);
  EXPECT_EQ(ticks, (std::vector<std::string>{"tick:popup"}));
}

TEST(buttons, the_back_key_on_a_back_button_runs_one_action_not_two) {
  harness h;
  h.load(R"({"back": "probe.tick", "entities": [
    {"name": "back", "button": {"op": "probe.tick", "key": "Escape"}, "components": [{"class": "probe"}]}]})");
  h.rt.frame(0.02);
  const int before = h.rt.shared<probe_counts>().ticks;
  auto ticks = [&h, before] { return h.rt.shared<probe_counts>().ticks - before; };
  engine::input_events escape;
  escape.keys_down = {"Escape"};
  escape.back = true;
  h.rt.set_input(escape);
  h.rt.frame(0.02);
  EXPECT_EQ(ticks(), 1);
  escape.keys_down.clear();  // the back key where no button carries it
  h.rt.set_input(escape);
  h.rt.frame(0.02);
  EXPECT_EQ(ticks(), 2);
}

// A shown panel over a button hides it from the keys: the ring goes only to
// what can be seen (the panel's own buttons), and a focused button that a
// panel opens over is focused no more, so Return cannot press it blind.
TEST(buttons, the_focus_never_lands_on_a_button_a_shown_panel_covers) {
  harness h;
  h.load(R"({"entities": [
    {"name": "behind", "ui": {"anchor": [0.5, 0.5], "size": [200, 80]}, "button": {"op": "probe.tick"},
     "components": [{"class": "probe"}]},
    {"name": "aside", "ui": {"anchor": [0.1, 0.1], "size": [100, 80]}, "button": {"op": "probe.tick"}},
    {"name": "tint", "ui": {"anchor": [0.5, 0.5], "size": [1280, 720]}, "shape": {"color": [0, 0, 0, 0.3]}},
    {"name": "panel", "shown": false, "ui": {"anchor": [0.5, 0.5], "size": [600, 400]},
     "shape": {"color": [0.1, 0.1, 0.2, 0.95]},
     "children": [{"name": "ok", "ui": {"anchor": [0.5, 1], "offset": [0, -50], "size": [200, 64]},
                   "button": {"op": "probe.tick"}}]}]})");
  h.rt.frame(0.02);
  auto tab = [&h] {
    engine::input_events keys;
    keys.keys_down = {"Tab"};
    h.rt.set_input(keys);
    h.rt.frame(0.02);
    engine::entity* f = h.rt.focused();
    return f ? f->name() : std::string("none");
  };
  EXPECT_EQ(tab(), "behind");  // a faint tint covers nothing
  h.named("panel").show(true);
  EXPECT_EQ(h.rt.focused(), nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_NE(tab(), "behind");
  h.named("panel").show(false);
  std::vector<std::string> seen;
  for (int i = 0; i < 2; ++i) seen.push_back(tab());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "behind"), seen.end());
}

TEST(canvas, child_rectangle_anchors_on_its_parent) {
  harness h;
  h.load(
      R"({"entities": [{"name": "panel", "ui": {"anchor": [0, 0], "offset": [100, 50], "size": [200, 100]},
    "children": [{"name": "corner", "ui": {"anchor": [1, 1], "offset": [0, 0], "size": [20, 10]}},
                 {"name": "world"}]}]})");
  engine::canvas_box p = engine::canvas_rect(h.named("panel"));
  EXPECT_FLOAT_EQ(p.top_left.x, 0.0f);
  EXPECT_FLOAT_EQ(p.top_left.y, 0.0f);
  engine::canvas_box c = engine::canvas_rect(h.named("corner"));
  EXPECT_FLOAT_EQ(c.top_left.x, 190.0f);
  EXPECT_FLOAT_EQ(c.top_left.y, 95.0f);
  EXPECT_FLOAT_EQ(c.size.x, 20.0f);
}

TEST(view, sorts_world_then_canvas_skips_hidden_and_colours_buttons) {
  harness h;
  h.load(R"({"background": [0.5, 0, 0, 1], "entities": [
    {"name": "top", "sprite": {"art": "hi", "layer": 5}},
    {"name": "low", "sprite": {"art": "lo", "layer": 1, "size": [2, 1]}, "scale": [2, 3]},
    {"name": "gone", "shown": false, "sprite": {"art": "gone"}},
    {"name": "btn", "ui": {"size": [300, 80]}, "button": {"op": "probe.tick", "pressable": false,
     "disabled": [0.1, 0.2, 0.3, 1]}, "label": {"text": "Go", "size": 30}},
    {"name": "bar", "ui": {"size": [100, 10]}, "slider": {"min": 0, "max": 200, "value": 50}}]})");
  engine::frame_view v = h.rt.view();
  EXPECT_FLOAT_EQ(v.background.r, 0.5f);
  ASSERT_EQ(v.items.size(), 5u);
  EXPECT_EQ(v.items[0].art, "lo");
  EXPECT_FLOAT_EQ(v.items[0].size.x, 4.0f);
  EXPECT_FLOAT_EQ(v.items[0].size.y, 3.0f);
  EXPECT_EQ(v.items[1].art, "hi");
  for (std::size_t i = 2; i < 5; ++i) EXPECT_TRUE(v.items[i].canvas);
  // The slider and the button's panel sit under the button's label.
  EXPECT_EQ(v.items.back().kind, engine::draw_item::what::label);
  EXPECT_EQ(v.items.back().text, "Go");
  bool panel = false, bar = false;
  for (const auto& it : v.items) {
    if (it.kind == engine::draw_item::what::shape) {
      panel = true;
      EXPECT_EQ(it.form, engine::shape::kind::panel);
      EXPECT_FLOAT_EQ(it.color.g, 0.2f);
      EXPECT_FLOAT_EQ(it.size.x, 300.0f);
      EXPECT_FLOAT_EQ(it.center.x, 640.0f);
    }
    if (it.kind == engine::draw_item::what::slider) {
      bar = true;
      EXPECT_FLOAT_EQ(it.fraction, 0.25f);
    }
  }
  EXPECT_TRUE(panel && bar);
}

TEST(view, visible_on_screen_uses_sprite_bounds_against_the_sixteen_by_nine_view) {
  harness h;
  h.load(R"({"camera": {"center": [0, 0], "half_height": 5}, "entities": [
    {"name": "edge", "position": [9.3, 0], "sprite": {"art": "x"}},
    {"name": "out", "position": [9.5, 0], "sprite": {"art": "x"}},
    {"name": "wide", "position": [9.5, 0], "scale": [2, 1], "sprite": {"art": "x"}},
    {"name": "above", "position": [0, 5.6], "shape": {"form": "rect"}},
    {"name": "bare"},
    {"name": "ui", "ui": {"offset": [5000, 0]}}]})");
  EXPECT_TRUE(h.named("edge").visible_on_screen());
  EXPECT_FALSE(h.named("out").visible_on_screen());
  EXPECT_TRUE(h.named("wide").visible_on_screen());
  EXPECT_FALSE(h.named("above").visible_on_screen());
  EXPECT_FALSE(h.named("bare").visible_on_screen());
  EXPECT_TRUE(h.named("ui").visible_on_screen());
  h.rt.camera().center = {1, 0};
  EXPECT_TRUE(h.named("out").visible_on_screen());
}

// A touch that goes down on a pressable button is that button's alone: the
// game's pointer sees nothing of it, while a tap beside it is the game's.
TEST(buttons, a_tap_on_a_button_is_not_also_a_tap_of_the_game) {
  harness h;
  h.load(buttons);
  h.rt.frame(0.02);
  auto tap = [&](engine::vec2 at) {
    engine::input_events down, up;
    down.pointer_down = down.pointer_held = true;
    down.pointer = up.pointer = at;
    up.pointer_up = true;
    h.rt.set_input(down);
    h.rt.frame(0.02);
    const bool saw_down = h.rt.game_pointer().pressed || h.rt.game_pointer().held;
    h.rt.set_input(up);
    h.rt.frame(0.02);
    return saw_down || h.rt.game_pointer().released;
  };
  EXPECT_FALSE(tap({150, 80}));  // on "own"
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);
  EXPECT_TRUE(tap({400, 80}));    // on nothing
  EXPECT_TRUE(tap({1100, 640}));  // on a button that is not pressable
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);
  // down beside the button and up on it: the game's tap, the button's nothing
  engine::input_events down, up;
  down.pointer_down = down.pointer_held = true;
  down.pointer = {400, 80};
  up.pointer_up = true;
  up.pointer = {150, 80};
  h.rt.set_input(down);
  h.rt.frame(0.02);
  h.rt.set_input(up);
  h.rt.frame(0.02);
  EXPECT_TRUE(h.rt.game_pointer().released);
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);
}

// A panel shown during play lets no tap press its buttons for 0.3 s of real
// time, frozen game clock or not; one there since the scene began is ready.
TEST(buttons, a_panel_just_shown_ignores_the_pointer_for_a_moment) {
  harness h;
  h.load(R"({"entities": [
    {"name": "panel", "ui": {"anchor": [0, 0], "offset": [100, 50], "size": [200, 100], "settle": 0.3},
     "children": [{"name": "own", "ui": {"anchor": [0.5, 0.5], "size": [200, 100]},
                   "button": {"op": "probe.tick"}, "components": [{"class": "probe"}]}]},
    {"name": "plain", "shown": false, "ui": {"anchor": [1, 1], "offset": [-100, -50], "size": [200, 100]},
     "button": {"op": "probe.tick"}}]})");
  auto tap = [&](engine::vec2 at, double dt) {
    engine::input_events ev;
    ev.pointer_down = ev.pointer_up = ev.pointer_held = true;
    ev.pointer = at;
    h.rt.set_input(ev);
    h.rt.frame(dt);
  };
  tap({150, 80}, 0.02);
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);  // shown since the scene began: ready
  h.named("panel").show(false);
  h.rt.frame(0.02);
  h.named("panel").show(true);
  h.named("plain").show(true);
  h.rt.set_speed(0.0f);
  for (int i = 0; i < 14; ++i) tap({150, 80}, 0.02);  // 0.28 s
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);
  EXPECT_TRUE(h.rt.game_pointer().released);  // the tap went to the game instead
  tap({1180, 670}, 0.02);                     // a button without settle is ready at once
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 2);
  h.rt.frame(0.02);
  tap({150, 80}, 0.02);
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 3);
  h.named("panel").show(false);
  h.named("panel").show(true);
  EXPECT_TRUE(h.rt.press(h.named("own")));  // a press as the console makes it is not held back
}

}  // namespace
