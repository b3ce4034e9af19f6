// The cue letter's spoken name and its Latin name, on the real shooter and
// practice scenes.
#include "letters/cuevoice.h"
#include "letters_fixture.h"

namespace letters_test {
namespace {

using G = game::gamemanager;

class voices : public shooter {
 protected:
  // The scene with its craft's gun taken away, so only the test hits letters.
  void enter(const std::string& scene) {
    load(scene);
    find("Muzzle")->remove();
    sounds();
  }
  // The letters spoken since the last call, in order ("voice 3" -> 3).
  std::vector<int> said() {
    std::vector<int> out;
    for (const std::string& s : sounds())
      if (s.rfind("voice ", 0) == 0) out.push_back(std::stoi(s.substr(6)));
    return out;
  }
  void hit(int n) { shoot_at(*letter(n)); }
};

TEST_F(voices, the_cue_letter_is_said_once_it_rests_there_and_never_for_a_hit_out_of_order) {
  enter("mainstage");
  frames(1, 0.02);
  EXPECT_TRUE(said().empty()) << "not before the cue has rested on its letter";
  run(0.3);
  EXPECT_EQ(said(), std::vector<int>{1});
  run(1.0);
  EXPECT_TRUE(said().empty()) << "once per letter";

  hit(3);
  run(0.5);
  EXPECT_TRUE(said().empty()) << "out of order: the cue stays, nothing is said";
  hit(1);
  run(0.5);
  EXPECT_EQ(said(), std::vector<int>{2});

  // Hits quicker than the settling time say only the letter they end on.
  hit(2);
  frames(2, 0.02);
  hit(3);
  run(0.5);
  EXPECT_EQ(said(), std::vector<int>{4});

  // The repeat button says it again at once, as often as it is pressed.
  engine::entity* repeat = find("RepeatButton");
  ASSERT_NE(repeat, nullptr);
  ASSERT_TRUE(rt->press(*repeat));
  ASSERT_TRUE(rt->press(*repeat));
  EXPECT_EQ(said(), (std::vector<int>{4, 4}));
}

TEST_F(voices, a_new_wave_says_the_first_letter_and_a_frozen_game_says_nothing) {
  enter("mainstage");
  run(0.5);
  said();
  for (int n = 1; n <= game::wave_letters; ++n) {
    hit(n);
    frames(1, 0.02);
  }
  run(0.5);
  EXPECT_EQ(said(), std::vector<int>{1})
      << "the last letter starts a new wave; its hits were quicker than the settling";

  // Run over: the game clock stands, the next letter waits unsaid, the repeat button still speaks.
  shared<game::gamemanager_state>().finishok = true;
  frames(2, 0.02);
  hit(1);
  run(1.0);
  EXPECT_TRUE(said().empty());
  ASSERT_TRUE(rt->press(*find("RepeatButton")));
  EXPECT_EQ(said(), std::vector<int>{2});
}

TEST_F(voices, the_practice_speaks_its_cue_too) {
  enter("stage");
  run(0.5);
  EXPECT_EQ(said(), std::vector<int>{1});
  hit(1);
  run(0.5);
  EXPECT_EQ(said(), std::vector<int>{2});
}

TEST_F(voices, the_latin_name_shows_under_the_cue_only_when_asked_for) {
  for (const char* scene : {"mainstage", "stage"}) {
    enter(scene);
    frames(1, 0.02);
    EXPECT_EQ(text_of("LetterName"), "") << scene << ": off by default";
    rt->store().set_int("letternames", 1);
    frames(1, 0.02);
    EXPECT_EQ(text_of("LetterName"), "alif") << scene;
    hit(1);
    frames(1, 0.02);
    EXPECT_EQ(text_of("LetterName"), "b\u0101\u02BE") << scene;
    rt->store().set_int("letternames", 0);
    frames(1, 0.02);
    EXPECT_EQ(text_of("LetterName"), "") << scene;
  }
}

TEST(letter_names, every_letter_has_its_clip_and_the_cue_keeps_its_letter_beyond_the_alphabet) {
  EXPECT_EQ(game::voice_clip(1), "voice-1");
  EXPECT_EQ(game::voice_clip(28), "voice-28");
  struct row {
    int kananum, letter;
  };
  for (row r : {row{0, 1}, row{27, 28}, row{28, 0}, row{46, 0}, row{-1, 0}})
    EXPECT_EQ(game::cue_letter(r.kananum), r.letter) << r.kananum;
}

}  // namespace
}  // namespace letters_test
