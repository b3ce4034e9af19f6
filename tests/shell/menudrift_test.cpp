// The title's motion: a drifting letter rises and starts again from the
// bottom of its band, never leaving it; the idling taxi bobs about where it
// stands; the clock standing still holds both.
#include <gtest/gtest.h>

#include <cmath>

#include "game_fixture.h"
#include "shell/register_shell.h"

namespace game {
namespace {

class menu_motion : public game_test::scene_test {
 protected:
  const engine::registry& classes() const override {
    return game_test::classes_of<&register_shell>();
  }
};

TEST_F(menu_motion, letters_rise_within_their_band_and_the_taxi_bobs_in_place) {
  load("title", R"({"entities": [
    {"name": "letter", "position": [3, 1.5], "components": [{"class": "menudrift", "rise": 1, "low": -1, "high": 2}]},
    {"name": "taxi", "position": [-4, -2], "components": [{"class": "menudrift", "bob": 0.1, "period": 0.5}]}]})");
  frames(1);
  float lowest = 10, highest = -10, bob_low = 10, bob_high = -10;
  bool wrapped = false;
  float last = named("letter").position().y;
  for (int i = 0; i < 300; ++i) {  // 5 s: over one and a half trips through the band
    frames(1);
    const float y = named("letter").position().y;
    lowest = std::min(lowest, y), highest = std::max(highest, y);
    wrapped |= y < last - 1.0f;
    last = y;
    EXPECT_FLOAT_EQ(named("letter").position().x, 3.0f);
    const float t = named("taxi").position().y;
    bob_low = std::min(bob_low, t), bob_high = std::max(bob_high, t);
    EXPECT_FLOAT_EQ(named("taxi").position().x, -4.0f);
  }
  EXPECT_TRUE(wrapped);
  EXPECT_GE(lowest, -1.0f);
  EXPECT_LE(highest, 2.0f);
  EXPECT_NEAR(bob_low, -2.1f, 0.01f);
  EXPECT_NEAR(bob_high, -1.9f, 0.01f);
  rt->set_speed(0);
  const float held = named("letter").position().y;
  frames(30);
  EXPECT_FLOAT_EQ(named("letter").position().y, held);
}

}  // namespace
}  // namespace game
