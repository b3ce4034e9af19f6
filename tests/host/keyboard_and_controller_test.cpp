// The whole game without a mouse: keyboard and controller events go through
// SDL's own queue into the real window presenter (dummy video driver), the
// window loop and the real scenes. The focus ring moves between buttons and
// presses them; the controller plays a shooter run and a charged jump.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "game_classes.h"
#include "platform/host/window_loop.h"
#include "platform/present/null_presenter.h"
#include "platform/present/sdl_presenter.h"
#include "platform/runtime/focus.h"
#include "present/dummy_window.h"

namespace engine {
namespace {

std::string assets() {
  const char* a = std::getenv("ALIFTAXI_ASSETS");
  return a ? a : "assets";
}

class keyboard_and_controller : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    window = present_test::dummy_window(
        assets(), [this](const std::string& l) { log.push_back(l); }, error);
    if (!window) GTEST_SKIP() << "no dummy video driver: " << error;
    rt = std::make_unique<runtime>(game::game_classes(), runtime_options{assets(), 1});
    rt->set_services(services.interfaces());
    rt->store().set_int("playtoken", 10);
    load("title");
    loop = std::make_unique<window_loop>(*rt, services, *window, *audio, forced_settings{});
    step();
  }
  void TearDown() override {
    if (pad) {
      SDL_JoystickClose(pad);
      SDL_JoystickDetachVirtual(pad_index);
    }
    loop.reset();
    if (rt) rt->set_services({});
    rt.reset();
    window.reset();
  }

  void load(const std::string& scene) {
    std::vector<load_error> errors;
    ASSERT_TRUE(rt->load_scene_now(scene, errors)) << scene;
  }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) loop->step(1.0 / 60);
  }
  void push_key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = k;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // A key pressed and let go within one frame, and the frame after (a scene
  // asked for loads at the end of the first).
  void key(SDL_Keycode k) {
    push_key(k, true);
    push_key(k, false);
    step(2);
  }
  void plug_in_pad() {
    pad_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(pad_index, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(pad_index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    step();
  }
  void hold(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
    step();
  }
  void button(SDL_GameControllerButton b) {
    hold(b, true);
    hold(b, false);
  }

  std::string focused() const {
    entity* f = rt->focused();
    return f ? f->name() : "none";
  }
  // Where the focus ring is drawn, or nowhere: a bright rim just wider than
  // a button.
  std::string ring_around() const {
    const frame_view v = rt->view();
    for (const draw_item& d : v.items)
      if (d.canvas && d.kind == draw_item::what::shape && d.color.r == 1.0f && d.color.g == 0.82f &&
          d.color.b == 0.2f)
        for (entity* e : rt->entities_in_order())
          if (e->button() && e->on_canvas()) {
            const canvas_box b = canvas_rect(*e);
            if (b.center().x == d.center.x && b.center().y == d.center.y && d.size.x > b.size.x)
              return e->name();
          }
    return "nowhere";
  }
  value field(const std::string& cls, const std::string& name) const {
    const class_info* info = rt->classes().find(cls);
    const field_info* f = info ? info->field(name) : nullptr;
    if (!f) return value{};
    if (f->shared) return f->get_shared(rt->class_values());
    return f->get(rt->first_component(cls));
  }

  std::vector<std::string> log;
  std::unique_ptr<presenter> window;
  local_services services{local_services_options{}, {}};
  std::unique_ptr<audio_device> audio = make_null_audio();
  std::unique_ptr<runtime> rt;
  std::unique_ptr<window_loop> loop;
  SDL_Joystick* pad = nullptr;
  int pad_index = -1;
};

TEST_F(keyboard_and_controller, the_keyboard_moves_the_focus_ring_and_enter_presses_the_button) {
  EXPECT_EQ(focused(), "none");
  EXPECT_EQ(ring_around(), "nowhere");
  struct move {
    SDL_Keycode key;
    const char* to;
  };
  for (const move m : {move{SDLK_DOWN, "card9comseanButton"},  // from nowhere: the first
                       move{SDLK_RIGHT, "stageseanButton"}, move{SDLK_RIGHT, "stageseanButton"},
                       move{SDLK_DOWN, "petseanButton"}, move{SDLK_LEFT, "taxisseanButton"},
                       move{SDLK_UP, "card9comseanButton"}, move{SDLK_LEFT, "settingseanButton"},
                       move{SDLK_TAB, "card9comseanButton"}, move{SDLK_TAB, "stageseanButton"}}) {
    key(m.key);
    EXPECT_EQ(focused(), m.to) << SDL_GetKeyName(m.key);
    EXPECT_EQ(ring_around(), m.to) << SDL_GetKeyName(m.key);
  }
  key(SDLK_DOWN);
  key(SDLK_DOWN);
  EXPECT_EQ(focused(), "colectseanButton");
  key(SDLK_RETURN);
  EXPECT_EQ(rt->scene_name(), "colection");
  EXPECT_EQ(focused(), "none");  // a new scene starts without one
  key(SDLK_ESCAPE);
  EXPECT_EQ(rt->scene_name(), "title");

  // The gear, then the settings screen by keys alone; a click takes the
  // focus away.
  key(SDLK_LEFT);
  key(SDLK_LEFT);
  EXPECT_EQ(focused(), "settingseanButton");
  key(SDLK_RETURN);
  ASSERT_EQ(rt->scene_name(), "settings");
  key(SDLK_TAB);  // from nowhere: the first, then on in scene order
  EXPECT_EQ(focused(), "MusicDown");
  key(SDLK_RETURN);
  EXPECT_EQ(rt->store().get_int("musicvolume"), 90);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 5;
  e.button.y = 700;
  SDL_PushEvent(&e);
  step();
  EXPECT_EQ(focused(), "none");
}

// The shooter's how-to on a first run: the clock stands still under it, the
// ring is on "Got it", Enter closes it (no restart, no token), and the clock
// runs on as it was. Opened again while the game is held still, the ring
// never lands on a button behind it, and closing leaves the game still.
TEST_F(keyboard_and_controller, the_how_to_holds_the_clock_and_enter_presses_got_it) {
  load("mainstage");
  step(3);
  const int tokens = rt->store().get_int("playtoken");
  ASSERT_TRUE(rt->find_by_name("HowToPanel")->active());
  EXPECT_EQ(focused(), "HowToClose");
  EXPECT_EQ(ring_around(), "HowToClose");
  EXPECT_EQ(rt->speed(), 0.0f);
  const double at = rt->now();
  step(120);
  EXPECT_EQ(rt->now(), at);
  key(SDLK_RETURN);
  EXPECT_FALSE(rt->find_by_name("HowToPanel")->active());
  EXPECT_EQ(rt->store().get_int("howto.shooter"), 1);
  EXPECT_EQ(rt->store().get_int("playtoken"), tokens);
  EXPECT_EQ(rt->speed(), 1.0f);
  step(30);
  EXPECT_GT(rt->now(), at);

  rt->set_speed(0.0f);  // as the finish or a pause leaves it
  key(SDLK_h);
  ASSERT_TRUE(rt->find_by_name("HowToPanel")->active());
  EXPECT_EQ(focused(), "HowToClose");
  for (int i = 0; i < 12; ++i) {
    key(SDLK_TAB);
    entity* f = rt->focused();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(covered(rt->entities_in_order(), *f)) << f->name();
  }
  ASSERT_TRUE(rt->press(*rt->find_by_name("HowToClose")));
  step();
  EXPECT_FALSE(rt->find_by_name("HowToPanel")->active());
  EXPECT_EQ(rt->speed(), 0.0f);
}

TEST_F(keyboard_and_controller, a_controller_plays_a_shooter_run_from_the_title) {
  plug_in_pad();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("connected"), std::string::npos) << log.back();
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(ring_around(), "card9comseanButton");
  button(SDL_CONTROLLER_BUTTON_A);
  step();
  ASSERT_EQ(rt->scene_name(), "mainstage");
  EXPECT_EQ(rt->store().get_int("playtoken"), 9);
  step(30);

  // The D-pad moves the craft between lanes, as the arrow keys do.
  const auto lane = std::get<std::int32_t>(field("gamemanager", "playerposition"));
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  step(5);
  EXPECT_EQ(std::get<std::int32_t>(field("gamemanager", "playerposition")), lane + 1);
  button(SDL_CONTROLLER_BUTTON_DPAD_UP);
  step(5);
  EXPECT_EQ(std::get<std::int32_t>(field("gamemanager", "playerposition")), lane);

  // X drops a bomb when there is one.
  rt->classes()
      .find("gamemanager")
      ->field("bombCount")
      ->set_shared(rt->class_values(), value{std::int32_t{1}});
  button(SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(std::get<std::int32_t>(field("gamemanager", "bombCount")), 0);

  // Start holds everything still until pressed again.
  button(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(loop->paused());
  const auto frames = rt->frame_count();
  step(10);
  EXPECT_EQ(rt->frame_count(), frames);
  button(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(loop->paused());
  step();
  EXPECT_GT(rt->frame_count(), frames);

  // B goes back to the title; pulling the controller out is said in the log.
  button(SDL_CONTROLLER_BUTTON_B);
  step();
  EXPECT_EQ(rt->scene_name(), "title");
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(pad_index);
  pad = nullptr;
  step();
  EXPECT_NE(log.back().find("disconnected"), std::string::npos) << log.back();
}

TEST_F(keyboard_and_controller, a_held_charges_the_jump_where_nothing_is_focused) {
  plug_in_pad();
  load("kabukityou");
  step(60);  // the taxi comes to rest on the road
  component* jumper = rt->first_component("jump5");
  ASSERT_NE(jumper, nullptr);
  auto get = [&](const char* f) { return jumper->info().field(f)->get(jumper); };
  EXPECT_EQ(std::get<std::int32_t>(get("jumpCount")), 0);
  hold(SDL_CONTROLLER_BUTTON_A, true);
  step(20);
  EXPECT_GT(std::get<float>(get("force")), 100.0f) << "charging while held";
  EXPECT_EQ(std::get<std::int32_t>(get("jumpCount")), 0);
  hold(SDL_CONTROLLER_BUTTON_A, false);
  step(2);
  EXPECT_EQ(std::get<std::int32_t>(get("jumpCount")), 1) << "let go: the jump";
}

}  // namespace
}  // namespace engine
