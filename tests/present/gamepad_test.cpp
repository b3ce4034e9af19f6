// Game controllers reach the game as keys, hot-plugged: a virtual controller
// is attached, pressed, pushed and taken away again through SDL's own event
// queue, on the dummy video driver.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "dummy_window.h"
#include "platform/present/sdl_presenter.h"
#include "present_fixture.h"

using namespace engine;

namespace {

bool has(const std::vector<std::string>& keys, const std::string& k) {
  return std::find(keys.begin(), keys.end(), k) != keys.end();
}

class gamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = present_test::dummy_window(
        assets_dir(), [this](const std::string& l) { log.push_back(l); }, error);
    if (!window) GTEST_SKIP() << "no dummy video driver: " << error;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no controller support";
  }
  input_events poll() {
    input_events ev;
    window->poll(ev);
    return ev;
  }
  std::unique_ptr<presenter> window;
  std::vector<std::string> log;
};

TEST_F(gamepad, a_controller_plugged_in_plays_as_keys_and_lets_go_when_pulled) {
  const int index = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index)) << "no mapping for the virtual controller";
  SDL_Joystick* joy = SDL_JoystickOpen(index);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  poll();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("connected"), std::string::npos) << log.back();

  struct row {
    int button;
    const char* key;
  };
  for (const row r :
       {row{SDL_CONTROLLER_BUTTON_A, "Return"}, row{SDL_CONTROLLER_BUTTON_X, "Space"},
        row{SDL_CONTROLLER_BUTTON_START, "Pause"}, row{SDL_CONTROLLER_BUTTON_DPAD_UP, "Up"},
        row{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Right"}}) {
    SDL_JoystickSetVirtualButton(joy, r.button, 1);
    input_events down = poll();
    EXPECT_TRUE(has(down.keys_down, r.key)) << r.key;
    EXPECT_FALSE(down.back) << r.key;
    SDL_JoystickSetVirtualButton(joy, r.button, 0);
    EXPECT_TRUE(has(poll().keys_up, r.key)) << r.key;
  }
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 1);
  input_events b = poll();
  EXPECT_TRUE(b.back);
  EXPECT_TRUE(has(b.keys_down, "Escape"));
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 0);
  poll();

  // The stick: past half way is a press, a little back is still held, near
  // the middle lets go; straight across lets go of one side for the other.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 30000);
  EXPECT_TRUE(has(poll().keys_down, "Down"));
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 12000);
  input_events held = poll();
  EXPECT_TRUE(held.keys_down.empty() && held.keys_up.empty());
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  input_events across = poll();
  EXPECT_TRUE(has(across.keys_up, "Down"));
  EXPECT_TRUE(has(across.keys_down, "Up"));
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -20000);
  EXPECT_TRUE(has(poll().keys_down, "Left"));

  // Pulled out with the stick still pushed: its keys go up.
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(index);
  input_events gone = poll();
  EXPECT_TRUE(has(gone.keys_up, "Up"));
  EXPECT_TRUE(has(gone.keys_up, "Left"));
  EXPECT_NE(log.back().find("disconnected"), std::string::npos) << log.back();
}

}  // namespace
