// The window loop with a scripted window: frames, pausing on focus loss,
// closing, and service overlays taking the pointer from the game.
#include "platform/host/window_loop.h"

#include <gtest/gtest.h>

#include <deque>

#include "kit/counting_store.h"
#include "platform/runtime/registry.h"

namespace engine {
namespace {

struct ticker : component {
  std::int32_t updates = 0;
  std::int32_t taps = 0;
  void update() override { ++updates; }
  void tap() { ++taps; }
};

const registry& classes() {
  static const registry r = [] {
    registry r;
    r.add(class_def<ticker>("ticker")
              .field("updates", &ticker::updates)
              .op("tap", &ticker::tap)
              .build());
    return r;
  }();
  return r;
}

// A window whose events come from a script, one poll each.
struct scripted_window : presenter {
  std::deque<input_events> events;
  int draws = 0;
  void poll(input_events& ev) override {
    if (!events.empty()) {
      ev = events.front();
      events.pop_front();
    }
  }
  void draw(const frame_view&) override { ++draws; }
  bool screenshot(const std::string&, std::string&) override { return false; }
  bool has_window() const override { return true; }
};

struct counting_audio : audio_device {
  std::vector<bool> pauses;
  void play_music(const std::string&) override {}
  void stop_music() override {}
  void play_effect(const std::string&) override {}
  void pause_all(bool p) override { pauses.push_back(p); }
};

input_events focus(bool lost) {
  input_events ev;
  ev.focus_lost = lost;
  ev.focus_gained = !lost;
  return ev;
}

class window_loop_test : public testing::Test {
 protected:
  window_loop_test() : rt(classes(), {"assets", 1}), services(simulated(), {}) {
    auto s = std::make_unique<counting_store>();
    store_ = s.get();
    rt.set_store(std::move(s));
    rt.set_services(services.interfaces());
    std::vector<load_error> errors;
    EXPECT_TRUE(rt.load_scene_json("w", R"({"entities": [
        {"name": "t", "components": [{"class": "ticker"}]},
        {"name": "Tap", "ui": {"anchor": [0.5, 0.5], "size": [1280, 720]}, "button": {"op": "ticker.tap"}}]})",
                                   errors));
  }
  ~window_loop_test() override { rt.set_services({}); }
  static local_services_options simulated() {
    local_services_options o;
    o.simulate = true;
    return o;
  }
  ticker& t() { return *rt.first<ticker>(); }

  runtime rt;
  local_services services;
  scripted_window window;
  counting_audio audio;
  counting_store* store_ = nullptr;
};

TEST_F(window_loop_test, losing_focus_pauses_frames_and_sound_and_keeps_progress) {
  window_loop loop(rt, services, window, audio, false);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.step(1.0 / 60));
  const auto frames = rt.frame_count();
  EXPECT_EQ(window.draws, 3);
  rt.set_speed(0.5f);

  window.events = {focus(true), {}, {}};
  const int commits = store_->commits;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(loop.step(1.0 / 60));
  EXPECT_TRUE(loop.paused());
  EXPECT_EQ(rt.frame_count(), frames);  // no frames while away
  EXPECT_EQ(window.draws, 3);
  EXPECT_EQ(store_->commits, commits + 1);
  EXPECT_EQ(store_->checkpoints, 1);  // nothing left in the -wal of a background app
  EXPECT_EQ(audio.pauses, std::vector<bool>{true});
  EXPECT_EQ(rt.speed(), 0.5f);  // the game clock is the game's own

  window.events = {focus(false), {}};
  loop.step(1.0 / 60);
  loop.step(1.0 / 60);
  EXPECT_FALSE(loop.paused());
  EXPECT_EQ(audio.pauses, (std::vector<bool>{true, false}));
  EXPECT_EQ(rt.frame_count(), frames + 1);
  EXPECT_EQ(loop.stats().frames(), 4u);
}

// Without a window manager the focus may never come back: a click, a key, a
// move of the pointer or the window exposed again each end the pause, and a
// click that does so reaches the game.
TEST_F(window_loop_test, any_input_in_the_window_or_an_expose_ends_the_pause) {
  input_events click, key, move;
  click.pointer_down = click.pointer_held = true;
  click.pointer = {640, 360};
  key.keys_down = {"Space"};
  move.pointer = {10, 10};
  for (const input_events& back : {click, key, move, focus(false)}) {
    window_loop loop(rt, services, window, audio, false);
    window.events = {focus(true), {}, back};
    loop.step(1.0 / 60);
    const auto frames = rt.frame_count();
    loop.step(1.0 / 60);
    ASSERT_TRUE(loop.paused());
    EXPECT_EQ(rt.frame_count(), frames);
    loop.step(1.0 / 60);
    EXPECT_FALSE(loop.paused());
    const bool by_input = !back.focus_gained;
    EXPECT_EQ(rt.frame_count(), frames + (by_input ? 1 : 0));  // the tap is not lost
    loop.step(1.0 / 60);
    EXPECT_EQ(rt.frame_count(), frames + (by_input ? 2 : 1));
  }
  // a focus loss in the same poll as a click does not pause
  window_loop loop(rt, services, window, audio, false);
  input_events lost_with_click = click;
  lost_with_click.focus_lost = true;
  lost_with_click.pointer = {300, 300};
  window.events = {lost_with_click};
  loop.step(1.0 / 60);
  EXPECT_FALSE(loop.paused());
}

TEST_F(window_loop_test, closing_the_window_commits_and_ends) {
  window_loop loop(rt, services, window, audio, false);
  input_events quit;
  quit.quit = true;
  window.events = {{}, quit};
  EXPECT_TRUE(loop.step(1.0 / 60));
  const int commits = store_->commits;
  EXPECT_FALSE(loop.step(1.0 / 60));
  EXPECT_EQ(store_->commits, commits + 1);
}

TEST_F(window_loop_test, a_service_overlay_takes_the_pointer_from_the_game) {
  window_loop loop(rt, services, window, audio, false);
  input_events down, up;
  down.pointer_down = down.pointer_held = true;
  down.pointer = up.pointer = {640, 360};
  up.pointer_up = true;
  window.events = {down, up};
  loop.step(1.0 / 60);
  loop.step(1.0 / 60);
  ASSERT_EQ(t().taps, 1);  // the game's full-screen button takes a tap

  services.ranking.submit_and_show(0, 37);  // the board goes up over the game
  ASSERT_TRUE(services.active_overlay());
  window.events = {down, up};
  loop.step(1.0 / 60);
  loop.step(1.0 / 60);
  EXPECT_EQ(t().taps, 1);
  EXPECT_TRUE(services.active_overlay());

  input_events close;
  close.pointer_up = true;
  close.pointer = {640, 612};  // the board's Close button
  window.events = {close, down, up};
  loop.step(1.0 / 60);
  EXPECT_FALSE(services.active_overlay());
  loop.step(1.0 / 60);
  loop.step(1.0 / 60);
  EXPECT_EQ(t().taps, 2);
}

}  // namespace
}  // namespace engine
