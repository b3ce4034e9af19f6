// What helps a first-timer read the shooter and the practice: the ring on the
// next letter's tile, the note on a catch, the how-to-play panel and the
// practice's finish panel.
#include <string>

#include "letters/nextring.h"
#include "letters/practicefinish.h"
#include "letters_fixture.h"

namespace letters_test {
namespace {

class readability : public shooter {
 protected:
  bool shown(const std::string& n) const {
    engine::entity* e = find(n);
    return e != nullptr && e->active();
  }
  void expect_ring_on(int n) {
    engine::entity* ring = find("NextRing");
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(letter(n), nullptr);
    EXPECT_TRUE(ring->active()) << "letter " << n;
    EXPECT_FLOAT_EQ(ring->position().x, letter(n)->position().x) << "letter " << n;
    EXPECT_FLOAT_EQ(ring->position().y, letter(n)->position().y) << "letter " << n;
  }
};

TEST_F(readability, the_ring_marks_the_next_letter_and_moves_with_the_cue) {
  load("mainstage");
  frames(2);
  expect_ring_on(1);
  EXPECT_EQ(find("NextRing")->color().r, 1.0f);  // the cue's red
  shoot_at(*letter(2));                          // out of order: ring and cue stay
  frames(1);
  expect_ring_on(1);
  for (int n = 1; n <= 27; ++n) {
    shoot_at(*letter(n));
    frames(1);
    expect_ring_on(n + 1);
  }
  EXPECT_EQ(find("NextRing")->color().g, 1.0f);  // letter 28 is cued in green
  shoot_at(*letter(28));
  frames(2);  // a new wave: the ring is on the new letter 1
  expect_ring_on(1);
}

TEST_F(readability, a_catch_says_plus_one_bomb_for_a_moment) {
  load("mainstage");
  frames(2);
  EXPECT_FALSE(shown("CatchNote"));
  engine::entity* item = rt->spawn({"letters_item"}, {0.0f, 0.0f}, 0.0f);
  rt->contact(*find("player"), *item, true);
  frames(1);
  EXPECT_TRUE(shown("CatchNote"));
  EXPECT_EQ(text_of("CatchNote"), "+1 bomb");
  EXPECT_EQ(shared<game::gamemanager_state>().bombCount, 1);
  run(1.0);
  EXPECT_FALSE(shown("CatchNote"));
}

TEST_F(readability, how_to_play_shows_until_read_once_and_again_on_the_question_mark) {
  rt->store().delete_all();  // a first launch
  for (const char* scene : {"mainstage", "stage"}) {
    SCOPED_TRACE(scene);
    load(scene);
    frames(2);
    EXPECT_TRUE(shown("HowToPanel"));
    load(scene);  // not read yet: shown again
    frames(2);
    EXPECT_TRUE(shown("HowToPanel"));
    ASSERT_TRUE(rt->press(*find("HowToClose")));
    frames(1);
    EXPECT_FALSE(shown("HowToPanel"));
    load(scene);
    frames(2);
    EXPECT_FALSE(shown("HowToPanel"));
    ASSERT_TRUE(rt->press(*find("HowToButton")));
    frames(1);
    EXPECT_TRUE(shown("HowToPanel"));
  }
  // The two modes are remembered apart.
  rt->store().delete_all();
  load("mainstage");
  frames(2);
  ASSERT_TRUE(rt->press(*find("HowToClose")));
  load("stage");
  frames(2);
  EXPECT_TRUE(shown("HowToPanel"));
}

TEST_F(readability, the_practice_finish_tells_this_time_and_the_best) {
  struct row {
    bool stored;
    float best_before;
    const char* best_after;
  };
  // The clock stops at 8.03 to 8.09 s in each run, however the frame is ordered.
  for (const row r : {row{false, 0, "Best: 8.0 s"}, row{true, 5.5f, "Best: 5.5 s"},
                      row{true, 30, "Best: 8.0 s"}}) {
    SCOPED_TRACE(r.best_after);
    rt->store().delete_all();
    read_how_tos();
    if (r.stored) rt->store().set_float("Time", r.best_before);
    rt->set_speed(1);  // as the title's data manager does between runs
    load("stage");
    run(8.05);
    EXPECT_TRUE(shown("NextCaption"));
    shared<game::gamemanager_state>().kananum = 15;  // the fifteenth letter hit
    frames(3);
    EXPECT_TRUE(shown("FinishPanel"));
    EXPECT_FALSE(shown("NextCaption")) << "the cue goes with the finish";
    EXPECT_EQ(text_of("FinishTime"), "This time: 8.0 s");
    EXPECT_EQ(text_of("FinishBest"), r.best_after);
  }
}

// "Play again" on the practice's finish spends a token and starts the
// practice anew, as the shooter's does; with none left it does nothing.
TEST_F(readability, the_practice_finish_plays_again_for_a_token) {
  for (const int tokens : {2, 0}) {
    SCOPED_TRACE(tokens);
    rt->store().set_int("playtoken", tokens);
    rt->set_speed(1);
    load("stage");
    run(1);
    shared<game::gamemanager_state>().kananum = 15;
    frames(3);
    ASSERT_TRUE(shown("FinishPanel"));
    engine::entity* again = find("PlayAgainButton");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->active());
    ASSERT_TRUE(rt->press(*again));
    frames(2);
    EXPECT_EQ(rt->scene_name(), "stage");
    EXPECT_EQ(rt->store().get_int("playtoken"), tokens > 0 ? tokens - 1 : 0);
    EXPECT_EQ(shown("FinishPanel"), tokens == 0) << "a new practice, or the same finish";
  }
}

TEST(seconds_text, one_decimal_never_better_than_it_was) {
  EXPECT_EQ(game::seconds_text(10.49f), "10.4 s");
  EXPECT_EQ(game::seconds_text(10.5f), "10.5 s");
  EXPECT_EQ(game::seconds_text(0.0f), "0.0 s");
  EXPECT_EQ(game::seconds_text(-3.0f), "0.0 s");
}

TEST_F(readability, conveyor_tiles_go_before_they_reach_the_craft) {
  load("stage");
  shared<game::gamemanager_state>().playerposition = 7;  // the craft in the conveyor's lane
  for (int step = 0; step < 30 * 50; ++step) {
    frames(1);
    const float craft_right = find("player")->position().x + 0.6f;
    for (engine::entity* tile : matching("drift ("))
      ASSERT_GT(tile->position().x - 0.5f, craft_right) << tile->name() << " at frame " << step;
  }
}

}  // namespace
}  // namespace letters_test
