// The letter board and its waves, and the letter targets on it, in the real
// "mainstage" scene.
#include <cmath>
#include <map>
#include <set>

#include "letters/cues.h"
#include "letters_fixture.h"

namespace letters_test {
namespace {

using G = game::gamemanager;

// Fixture over the real scene: one frame lets the board lay out its letters, then the craft's
// muzzle and shots are removed, so that a letter is hit only when a test delivers the contact
// itself. Tests then change the shared gamemanager_state or shoot letters, step frames, and read
// back the state, the labels and the sounds.
class board : public shooter {
 protected:
  void SetUp() override {
    shooter::SetUp();
    load("mainstage");
    frames(1);
    // Shots here are placed by hand: the craft's own auto-fire is taken away.
    find("Muzzle")->remove();
    // The first frame may already have let a shot out, and it could take a letter during a later
    // frame.
    for (engine::entity* e : matching("letters_shot")) e->remove();
    frames(1);
    // Reading the sounds also empties the list, so each test starts with only its own to check.
    sounds();
  }
  // Letter number -> cell number of the board's copies now on it.
  std::map<int, int> layout() const {
    // Positions are compared exactly. A letter that sits off every cell is left out of the map, so
    // a size of 28 also proves that each letter stands precisely on a cell.
    std::map<int, int> cells;
    for (int n = 1; n <= 28; ++n) {
      engine::entity* e = letter(n);
      if (!e) continue;
      for (int k = 1; k <= 46; ++k) {
        const engine::vec2 c = game::board_cell(k);
        if (e->position().x == c.x && e->position().y == c.y) cells[n] = k;
      }
    }
    return cells;
  }
  // Each hit must bring kananum to n before the next letter is shot, since letters are taken only
  // in order. A failed assertion ends this helper, not the test that called it.
  void hit_in_order(int from, int to) {
    for (int n = from; n <= to; ++n) {
      engine::entity* e = letter(n);
      ASSERT_NE(e, nullptr) << n;
      shoot_at(*e);
      ASSERT_EQ(shared<game::gamemanager_state>().kananum, n);
    }
  }
};

TEST_F(board, fresh_board_has_one_letter_on_each_of_cells_1_to_28) {
  EXPECT_EQ(count("t ("), 28);
  const auto cells = layout();
  ASSERT_EQ(cells.size(), 28u);
  // The set drops duplicates, so 28 different cells with 1 as the lowest and 28 as the highest can
  // only be cells 1 to 28.
  std::set<int> used;
  for (auto [n, k] : cells) used.insert(k);
  EXPECT_EQ(used.size(), 28u);
  EXPECT_EQ(*used.begin(), 1);
  EXPECT_EQ(*used.rbegin(), 28);
  // The cell table's corners, exactly as single-precision decimals.
  EXPECT_EQ(game::board_cell(1).x, 9.0f);
  EXPECT_EQ(game::board_cell(1).y, 3.6f);
  EXPECT_EQ(game::board_cell(28).x, 5.4f);
  EXPECT_EQ(game::board_cell(28).y, -3.6f);
  EXPECT_EQ(game::board_cell(46).x, 1.8f);
  EXPECT_EQ(game::board_cell(46).y, 0.0f);

  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 0);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 0);
  EXPECT_EQ(shared<game::gamemanager_state>().playerposition, 4);
  EXPECT_EQ(shared<game::gamemanager_state>().bombCount, 0);
  EXPECT_FALSE(shared<game::gamemanager_state>().bombOn ||
               shared<game::gamemanager_state>().playerHit ||
               shared<game::gamemanager_state>().finishok);
  for (int k = 1; k <= 46; ++k)
    EXPECT_EQ(shared<game::gamemanager_state>().cell_taken[k], k <= 28) << "i" << k;
  for (int k = 2; k <= 46; ++k)
    EXPECT_EQ(shared<game::gamemanager_state>().letter_placed[k], k <= 28) << "a" << k;
  EXPECT_TRUE(find("WaveCaption")->shown_self());
  EXPECT_TRUE(shared<game::gamemanager_state>().waveon);
}

TEST_F(board, a_new_start_resets_the_run_and_draws_a_new_arrangement) {
  const auto first = layout();
  // Values that a fresh run never has, so the checks below pass only if loading the scene resets
  // them.
  shared<game::gamemanager_state>().kananum2 = 3;
  shared<game::gamemanager_state>().bombCount = 2;
  shared<game::gamemanager_state>().finishok = true;
  load("mainstage");
  frames(1);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 0);
  EXPECT_EQ(shared<game::gamemanager_state>().bombCount, 0);
  EXPECT_FALSE(shared<game::gamemanager_state>().finishok);
  EXPECT_EQ(count("t ("), 28);
  // Compares the whole letter-to-cell map, so a single swapped pair already counts as a new
  // arrangement.
  EXPECT_NE(layout(), first);
}

TEST_F(board, letters_take_shots_only_in_order) {
  engine::entity* second = letter(2);
  ASSERT_NE(second, nullptr);
  // kananum is still 0, so only letter 1 may be taken; letter n needs kananum at n - 1.
  shoot_at(*second);
  frames(1);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 0);
  EXPECT_NE(letter(2), nullptr);
  EXPECT_FALSE(heard(sounds(), "effect Hit"));

  // Another tag does nothing either, even at the right letter.
  engine::entity* first = letter(1);
  // Spawned far to the left, away from the letters, so the contact reported by hand is the only
  // one it makes.
  engine::entity* other = rt->spawn({"letters_enemyshot"}, {-20, 0}, 0.0f);
  rt->contact(*first, *other, true);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 0);
  EXPECT_NE(letter(1), nullptr);

  shoot_at(*first);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 1);
  EXPECT_EQ(letter(1), nullptr);
  const auto s = sounds();
  EXPECT_TRUE(heard(s, "effect Hit"));
  EXPECT_FALSE(heard(s, "effect LevelClear"));
  EXPECT_EQ(count("letters_burst"), 1);
  frames(1);
  // The glyph table counts from 0: after one hit, index 1 is the second letter, the next one due.
  EXPECT_EQ(text_of("NextLetter"), game::letter_glyphs[1]);
}

TEST_F(board, one_shot_passing_two_letters_in_order_takes_both) {
  engine::entity* s = rt->spawn({"letters_shot"}, {-20, 0}, 0.0f);
  // The same shot is reported to both letters with no frame between them, so the first contact
  // must raise kananum at once for the second to count.
  rt->contact(*letter(1), *s, true);
  rt->contact(*letter(2), *s, true);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 2);
  EXPECT_NE(find("letters_shot(Clone)"), nullptr);  // the shot goes on
}

TEST_F(board, the_last_letter_starts_the_next_wave_in_the_next_wave_step) {
  // Stops one short of the end, so that the sounds and the state around the final hit can be
  // looked at alone.
  hit_in_order(1, 27);
  frames(1);
  EXPECT_FALSE(find("WaveCaption")->shown_self());
  sounds();
  hit_in_order(28, 28);
  const auto s = sounds();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0], "effect Hit");
  EXPECT_EQ(s[1], "effect LevelClear");
  // The hit only brings the count to 28. The wave number changes in the board's own step, during
  // the next frame.
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 0);

  frames(1);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 0);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 1);
  EXPECT_EQ(count("t ("), 28);
  EXPECT_EQ(layout().size(), 28u);
  EXPECT_TRUE(find("WaveCaption")->shown_self());
  frames(1);  // the displays may see the new wave one frame late
  EXPECT_EQ(text_of("WaveCaption"), "wave2");
  // One completed wave and no hits yet: 46 * 1 + 0.
  EXPECT_EQ(text_of("ScoreLabel"), "46");
  EXPECT_EQ(text_of("NextLetter"), game::letter_glyphs[0]);
}

TEST_F(board, caption_shows_until_the_fifth_hit_and_counts_beyond_28_start_nothing) {
  struct row {
    int kananum;
    bool shown;
  };
  // The rows run in turn on one board, so their order matters: 4 shows the caption before 5 has
  // been reached but not after it, and only the return to 0 brings it back.
  for (row r : {row{1, true}, row{4, true}, row{5, false}, row{4, false}, row{0, true},
                row{29, false}, row{46, false}}) {
    shared<game::gamemanager_state>().kananum = r.kananum;
    frames(1);
    EXPECT_EQ(find("WaveCaption")->shown_self(), r.shown) << r.kananum;
    EXPECT_EQ(shared<game::gamemanager_state>().waveon, r.shown) << r.kananum;
  }
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 0);
  EXPECT_EQ(count("t ("), 28);
}

TEST_F(board, a_bomb_with_the_last_letter_on_the_board_ends_the_wave) {
  shared<game::gamemanager_state>().bombCount = 1;
  ASSERT_TRUE(rt->run_op(*rt->first_component("itemuse"), "bombshot"));
  EXPECT_TRUE(shared<game::gamemanager_state>().bombOn);
  // Counted before the frame in which the letters go, so that any item they dropped would show as
  // a difference.
  const int items_before = count("letters_item");
  frames(1);
  EXPECT_FALSE(shared<game::gamemanager_state>().bombOn);
  // The board may lay the next wave in the same frame, after the letters ran.
  EXPECT_TRUE(letter(28) == nullptr || shared<game::gamemanager_state>().kananum2 == 1);
  EXPECT_TRUE(shared<game::gamemanager_state>().kananum == 28 ||
              shared<game::gamemanager_state>().kananum2 == 1);
  const auto s = sounds();
  EXPECT_TRUE(heard(s, "effect LevelClear"));
  EXPECT_EQ(count("letters_item"), items_before);  // a bomb drops nothing
  // One more frame lets the board lay the next wave if it had already run before letter 28 in the
  // frame above.
  frames(1);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 1);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 0);
  // Letters whose step came after the last letter's stay; the new wave is on top.
  EXPECT_GE(count("t ("), 28);
}

TEST_F(board, a_bomb_without_the_last_letter_clears_every_letter_and_stays_raised) {
  hit_in_order(1, 3);
  // With three letters hit and the last one taken away by hand, 24 remain for the bomb, and none
  // of them is the one that lowers bombOn.
  letter(28)->remove();
  frames(1);
  shared<game::gamemanager_state>().bombCount = 1;
  ASSERT_TRUE(rt->run_op(*rt->first_component("itemuse"), "bombshot"));
  frames(1);
  EXPECT_EQ(count("t ("), 0);
  EXPECT_TRUE(shared<game::gamemanager_state>().bombOn);
  // Letters cleared by a bomb do not count as hits, so the 3 from before stands.
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 3);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 0);
}

TEST_F(board, finish_shows_the_panel_freezes_the_clock_and_still_lays_out_a_wave) {
  // Wave end and run end are raised together, to show that the board handles both in the same
  // frame.
  shared<game::gamemanager_state>().kananum = 28;
  shared<game::gamemanager_state>().finishok = true;
  frames(1);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2, 1);
  EXPECT_TRUE(find("FinishPanel")->shown_self());
  EXPECT_TRUE(shared<game::score_state>().pouse);
  // The board raised pouse in the frame above; another frame gives the score time to act on it and
  // freeze the clock.
  frames(1);
  EXPECT_EQ(rt->speed(), 0.0f);
  EXPECT_EQ(text_of("FinishScore"), "Score:46");
}

// Ten letters that nothing will hit (kananum stays 0 for letters 2..11),
// each firing a plain pellet that stays where it appears.
TEST_F(shooter, letters_fire_while_the_clock_runs_and_never_after_removal_or_frozen) {
  std::string letters;
  for (int n = 2; n <= 11; ++n)
    letters += R"({"name": "L)" + std::to_string(n) +
               R"(", "position": [0, 0], "components": [{"class": "a)" + std::to_string(n) +
               R"(", "enemyShot": "#Pellet"}]},)";
  // Drops the comma after the last entity, which JSON does not allow.
  letters.pop_back();
  load_json(
      "mainstage",
      R"({"templates": [{"name": "Pellet", "tag": "enemyShot"}], "entities": [)" + letters + "]}");
  // Going by the 1000 calls named below, each of the ten letters gets 100 in 200 s, one every 2 s.
  // That makes about 20 pellets, and the wide limits leave room for chance.
  run(200);
  const int fired = count("Pellet");
  EXPECT_GT(fired, 5);  // about 1 in 49 of 1000 calls
  EXPECT_LT(fired, 60);

  rt->set_speed(0.0f);
  run(100);
  EXPECT_EQ(count("Pellet"), fired);

  // The clock runs again before the letters are removed, so the silence that follows comes from
  // the removal and not from the freeze.
  rt->set_speed(1.0f);
  for (engine::entity* e : matching("L")) e->remove();
  run(100);
  EXPECT_EQ(count("Pellet"), fired);
}

}  // namespace
}  // namespace letters_test
