// The player's settings reach the sound, the window and the frame-time
// display through the window loop: at start and in the frame they change,
// with the command line winning for its run. Driven through the real
// settings screen with taps on its buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <utility>

#include "game_classes.h"
#include "platform/host/window_loop.h"
#include "platform/store/player_settings.h"

namespace engine {
namespace {

struct fake_window : presenter {
  std::deque<input_events> events;
  std::vector<bool> fullscreen;  // every set_fullscreen, in order
  std::string overlay;           // of the last frame drawn
  void poll(input_events& ev) override {
    if (!events.empty()) {
      ev = events.front();
      events.pop_front();
    }
  }
  void draw(const frame_view& v) override { overlay = v.overlay; }
  bool screenshot(const std::string&, std::string&) override { return false; }
  bool has_window() const override { return true; }
  void set_fullscreen(bool on) override { fullscreen.push_back(on); }
};

struct fake_audio : audio_device {
  std::vector<std::pair<float, float>> volumes;  // every set_volume, in order
  void play_music(const std::string&) override {}
  void stop_music() override {}
  void play_effect(const std::string&) override {}
  void pause_all(bool) override {}
  void set_volume(float music, float effects) override { volumes.emplace_back(music, effects); }
};

std::string assets() {
  const char* a = std::getenv("ALIFTAXI_ASSETS");
  return a ? a : "assets";
}

// One start of the game over a data folder kept between starts.
struct start {
  runtime rt;
  local_services services;
  fake_window window;
  fake_audio audio;
  window_loop loop;

  start(const std::string& data, forced_settings forced)
      : rt(game::game_classes(), {assets(), 1}),
        services(local_services_options{}, {}),
        loop((prepare(data), rt), services, window, audio, forced) {}
  ~start() {
    rt.store().commit();
    rt.set_services({});
  }
  int prepare(const std::string& data) {
    rt.set_store(open_store(data, {}));
    rt.set_services(services.interfaces());
    std::vector<load_error> errors;
    EXPECT_TRUE(rt.load_scene_now("settings", errors));
    return 0;
  }
  // A tap on the named button of the settings screen, and the frame it runs in.
  void tap(const std::string& name) {
    entity* e = rt.find_by_name(name);
    ASSERT_NE(e, nullptr) << name;
    input_events down, up;
    down.pointer = up.pointer = canvas_rect(*e).center();
    down.pointer_down = down.pointer_held = true;
    up.pointer_up = true;
    window.events = {down, up};
    loop.step(1.0 / 60);
    loop.step(1.0 / 60);
  }
  void key(const std::string& name) {
    input_events ev;
    ev.keys_down = {name};
    window.events = {ev};
    loop.step(1.0 / 60);
  }
};

class settings_applied : public testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> serial{0};
    data = (std::filesystem::temp_directory_path() /
            ("aliftaxi-settings-" + std::to_string(::getpid()) + "-" + std::to_string(serial++)))
               .string();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  std::string data;
};

using volumes = std::vector<std::pair<float, float>>;

TEST_F(settings_applied, a_changed_volume_is_applied_at_once_kept_and_applied_at_the_next_start) {
  {
    start first(data, {});
    EXPECT_EQ(first.audio.volumes, (volumes{{1.0f, 1.0f}}));  // the defaults, at start
    first.tap("MusicDown");
    first.tap("MusicDown");
    first.tap("EffectsDown");
    EXPECT_EQ(first.audio.volumes,
              (volumes{{1.0f, 1.0f}, {0.9f, 1.0f}, {0.8f, 1.0f}, {0.8f, 0.9f}}));
  }
  start next(data, {});
  EXPECT_EQ(next.audio.volumes, (volumes{{0.8f, 0.9f}}));
  EXPECT_EQ(next.rt.store().get_int(setting_keys::musicvolume), 80);
  next.tap("MuteButton");  // mute all silences both and keeps the volumes
  EXPECT_EQ(next.audio.volumes.back(), std::make_pair(0.0f, 0.0f));
  next.tap("MuteButton");
  EXPECT_EQ(next.audio.volumes.back(), std::make_pair(0.8f, 0.9f));
}

TEST_F(settings_applied, mute_on_the_command_line_wins_over_a_stored_volume_for_its_run) {
  {
    start first(data, {});
    first.tap("MusicUp");  // already full: nothing changes, nothing is stored
    first.tap("MusicDown");
  }
  {
    start muted(data, {.mute = true});
    EXPECT_EQ(muted.audio.volumes, (volumes{{0.0f, 0.0f}}));
    muted.tap("MusicDown");  // still silent, but kept
    EXPECT_EQ(muted.audio.volumes.back(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(muted.rt.store().get_int(setting_keys::musicvolume), 80);
  }
  start next(data, {});
  EXPECT_EQ(next.audio.volumes, (volumes{{0.8f, 1.0f}}));
}

TEST_F(settings_applied,
       full_screen_and_frame_time_follow_the_setting_unless_the_command_line_says_so) {
  {
    start first(data, {});
    EXPECT_EQ(first.window.fullscreen, std::vector<bool>{false});
    EXPECT_EQ(first.window.overlay, "");
    first.tap("FullscreenButton");
    first.tap("FrametimeButton");
    EXPECT_EQ(first.window.fullscreen, (std::vector<bool>{false, true}));
    EXPECT_NE(first.window.overlay, "");
    first.key("F11");  // flips the stored setting, which the window follows
    EXPECT_EQ(first.window.fullscreen, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(first.rt.store().get_int(setting_keys::fullscreen), 0);
    first.key("F11");
  }
  {
    start next(data, {});
    EXPECT_EQ(next.window.fullscreen, std::vector<bool>{true});
    next.loop.step(1.0 / 60);
    EXPECT_NE(next.window.overlay, "");
    next.tap("FullscreenButton");
    next.tap("FrametimeButton");
  }
  start forced(data, {.fullscreen = true, .show_frame_time = true});
  forced.loop.step(1.0 / 60);
  EXPECT_EQ(forced.window.fullscreen, std::vector<bool>{true});
  EXPECT_NE(forced.window.overlay, "");
  forced.tap("FullscreenButton");  // stored for the next start, not applied now
  EXPECT_EQ(forced.window.fullscreen, std::vector<bool>{true});
  EXPECT_EQ(forced.rt.store().get_int(setting_keys::fullscreen), 1);
  forced.key("F11");  // the key still works on the window, for this run only
  EXPECT_EQ(forced.window.fullscreen, (std::vector<bool>{true, false}));
  EXPECT_EQ(forced.rt.store().get_int(setting_keys::fullscreen), 1);
}

// The store tells the loop of a change as it is written: other keys go
// unread, and a store set after the loop is made (the window opens before
// the saved progress) is watched and read afresh.
TEST_F(settings_applied, a_store_set_later_is_watched_and_only_setting_keys_are_read_again) {
  start s(data, {});
  s.rt.store().set_int("SomethingElse", 3);
  s.loop.step(1.0 / 60);
  s.rt.store().set_int(setting_keys::sevolume, 50);
  s.loop.step(1.0 / 60);
  EXPECT_EQ(s.audio.volumes, (volumes{{1.0f, 1.0f}, {1.0f, 0.5f}}));

  auto later = make_memory_store();
  later->set_int(setting_keys::musicvolume, 30);
  s.rt.set_store(std::move(later));
  s.loop.step(1.0 / 60);
  EXPECT_EQ(s.audio.volumes.back(), std::make_pair(0.3f, 1.0f));
  s.rt.store().set_int(setting_keys::muteall, 1);
  s.loop.step(1.0 / 60);
  EXPECT_EQ(s.audio.volumes.back(), std::make_pair(0.0f, 0.0f));
}

}  // namespace
}  // namespace engine
