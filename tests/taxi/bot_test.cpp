// A bot plays the real Asakusa scene with taps only: it hops over police
// officers, takes everyone else, and continues when the driver needs a break.
#include <cmath>
#include <cstdio>

#include "taxi/jump.h"
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

class bot : public stage {
 protected:
  void pointer(bool down, engine::vec2 at = {640, 600}) {
    engine::input_events ev;
    ev.pointer = at;
    ev.pointer_down = down;
    ev.pointer_held = down;
    ev.pointer_up = !down;
    rt->set_input(ev);
    rt->frame(0.02);
    no_input();
  }
  void tap(engine::vec2 at = {640, 600}) {
    pointer(true, at);
    pointer(false, at);
  }
  // A police officer or robber at road level about to meet the back seat
  // or still under the taxi: it drifts slowly, so one hop is not enough.
  bool danger_ahead(const engine::entity& car) const {
    for (engine::entity* e : rt->entities_in_order()) {
      const std::string& n = e->name();
      if (n.rfind("taxi_police", 0) != 0 && n.rfind("taxi_robber", 0) != 0) continue;
      const float dx = e->position().x - car.position().x;
      if (dx > -0.08f && dx < 0.05f && e->position().y < -0.05f) return true;
    }
    return false;
  }
};

TEST_F(bot, keeps_an_asakusa_run_going_and_boards_passengers) {
  rt->store().set_int("playtoken", 2);
  std::vector<engine::load_error> errors;
  ASSERT_TRUE(rt->load_scene_now("asakusa", errors));
  const double limit = 150;  // seconds of game time
  int frames_run = 0, continues = 0, jumps = 0;
  double wall = 0;
  while (rt->now() < limit && frames_run < 60 * 600) {
    engine::entity* car = rt->find_by_name("player");
    ASSERT_NE(car, nullptr) << "the taxi left the road at " << rt->now() << " s";
    engine::entity* panel = rt->find_by_name("PausePanel");
    if (panel && panel->shown_self()) {
      engine::entity* cont = rt->find_by_name("ContinueButton");
      tap(cont && cont->active() ? engine::vec2{640, 370} : engine::vec2{640, 510});
      ++continues;
      ASSERT_LT(continues, 20) << "stuck in the pause at " << rt->now() << " mind " << game::mencou::mencount << " pouse " << game::mencou::pouse << " speed " << rt->speed() << " passengers " << game::passcou::count;
    } else if (danger_ahead(*car) && car->position().y < -0.02f && car->velocity().y <= 0.01f) {
      tap();
      ++jumps;
    } else {
      rt->frame(0.02);
    }
    ++frames_run;
    wall += 0.02;
  }
  std::printf("bot: %.0f s, %d passengers, %d yen, mentality %.0f, %d hops, %d pauses\n", rt->now(),
              game::passcou::count, static_cast<int>(game::scocou::score), game::mencou::mencount, jumps,
              continues);
  EXPECT_GE(rt->now(), limit);
  EXPECT_GE(game::passcou::count, 20);
  EXPECT_FALSE(game::resultbutton::result);

  // Ending the run shows the result panel and records the best fare.
  engine::entity* end = rt->find_by_name("EndRunButton");
  ASSERT_NE(end, nullptr);
  tap({1130, 670});
  rt->frame(0.02);
  EXPECT_TRUE(game::resultbutton::result);
  EXPECT_TRUE(rt->find_by_name("ResultPanel")->shown_self());
  EXPECT_EQ(rt->find_by_name("player"), nullptr);
  if (game::scocou::score > 0) {
    EXPECT_EQ(rt->store().get_int("HighScore"), static_cast<int>(game::scocou::score));
  }
}

}  // namespace
