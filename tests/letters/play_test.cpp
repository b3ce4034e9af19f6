// Whole runs of the real "mainstage" scene through physics: a bot that
// steers the craft with the lane buttons, and a run left to end by itself.
#include <cmath>
#include <iostream>

#include "letters_fixture.h"

namespace letters_test {
namespace {

using G = game::gamemanager;

class play : public shooter {
 protected:
  void SetUp() override {
    shooter::SetUp();
    load("mainstage");
    frames(1);
  }
  void press(const std::string& button) {
    engine::entity* b = find(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(rt->press(*b)) << button;
  }
  // The lane of the row a letter sits in.
  static int lane_of(const engine::entity& e) {
    return static_cast<int>(std::lround((3.6f - e.position().y) / 1.2f)) + 1;
  }
  // One bot step: steer toward the row of the next letter.
  void steer() {
    engine::entity* next = letter(shared<game::gamemanager_state>().kananum + 1);
    if (!next) return;
    const int want = lane_of(*next);
    if (shared<game::gamemanager_state>().playerposition < want)
      press("DownButton");  // higher lane number, lower on screen
    else if (shared<game::gamemanager_state>().playerposition > want)
      press("UpButton");
  }
};

TEST_F(play, a_bot_on_the_lane_buttons_clears_wave_1_and_starts_wave_2) {
  double t = 0.0;
  const double dt = 1.0 / 60.0;
  int presses_every = 0;
  while (shared<game::gamemanager_state>().kananum2 < 1 && t < 80.0) {
    if (++presses_every % 6 == 0) steer();  // a tap every tenth of a second
    rt->frame(dt);
    t += dt;
    ASSERT_FALSE(shared<game::gamemanager_state>().finishok)
        << "the run ended first, at " << t << " s with "
        << shared<game::gamemanager_state>().kananum;
  }
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 1)
      << "after " << t << " s, " << shared<game::gamemanager_state>().kananum << " letters hit";
  EXPECT_LT(t, 80.0);
  std::cout << "[ bot      ] wave 1 cleared in " << t << " s of game time\n";
  frames(2);
  EXPECT_EQ(count("t ("), 28);
  EXPECT_EQ(text_of("WaveCaption"), "wave2");
  EXPECT_GE(std::stoi(text_of("ScoreLabel")), 46);
}

TEST_F(play, a_run_ends_by_itself_after_about_100_s_and_play_again_runs_the_clock) {
  // Nothing is hit: only the sinking marker counts.
  find("Muzzle")->remove();
  for (engine::entity* e : matching("letters_shot")) e->remove();
  shared<game::gamemanager_state>().kananum = 0;
  run(90.0);
  EXPECT_FALSE(shared<game::gamemanager_state>().finishok);
  EXPECT_FALSE(find("FinishPanel")->shown_self());
  run(15.0);
  EXPECT_TRUE(shared<game::gamemanager_state>().finishok);
  EXPECT_TRUE(find("FinishPanel")->shown_self());
  EXPECT_EQ(rt->speed(), 0.0f);
  EXPECT_EQ(text_of("FinishScore"), "Score:0");

  rt->store().set_int("playtoken", 1);
  press("PlayAgainButton");
  frames(2);
  EXPECT_EQ(rt->store().get_int("playtoken"), 0);
  EXPECT_EQ(rt->scene_name(), "mainstage");
  EXPECT_FALSE(shared<game::gamemanager_state>().finishok);
  EXPECT_FALSE(find("FinishPanel")->shown_self());
  EXPECT_EQ(rt->speed(), 1.0f);  // the new run's clock runs
  EXPECT_EQ(count("t ("), 28);
}

}  // namespace
}  // namespace letters_test
