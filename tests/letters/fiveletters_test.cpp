// The five-letter board, the letter feeder and the practice scene.
#include <cmath>
#include <map>
#include <set>

#include "letters_fixture.h"

namespace letters_test {
namespace {

using G2 = game::gamemanager2;

// Builds the scene text: templates O1 to O10 and one Feeder at (3, -1) whose fields obj1 to obj10
// point at them as "#O1" to "#O10". An empty interval leaves that field out altogether, so the
// class falls back on its own default.
std::string feeder_scene(const std::string& interval) {
  std::string templates, slots;
  for (int n = 1; n <= 10; ++n) {
    templates += R"({"name": "O)" + std::to_string(n) + R"("},)";
    slots += R"(, "obj)" + std::to_string(n) + R"(": "#O)" + std::to_string(n) + R"(")";
  }
  // Each template ends in a comma and JSON allows none after the last. The slots put theirs in
  // front, so they need no such cut.
  templates.pop_back();
  return R"({"templates": [)" + templates +
         R"(], "entities": [{"name": "Feeder", "position": [3, -1],
    "components": [{"class": "abcgen10")" +
         (interval.empty() ? "" : R"(, "interval": )" + interval) + slots + "}]}]}";
}

class fiveletters : public shooter {};

TEST_F(fiveletters, the_fill_puts_one_of_letters_1_to_5_on_each_diagonal_cell) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    fresh(seed);
    load("stage");
    frames(1);
    // A set makes the check independent of which letter got which cell. Two letters on one cell
    // would leave fewer than five entries and fail the comparison.
    std::set<std::pair<float, float>> cells;
    for (int n = 1; n <= 5; ++n) {
      engine::entity* e = letter(n);
      ASSERT_NE(e, nullptr) << n;
      cells.insert({e->position().x, e->position().y});
    }
    const std::set<std::pair<float, float>> diagonal{
        {10.5f, -2.4f}, {11.0f, -1.2f}, {11.5f, 0.0f}, {12.0f, 1.2f}, {12.5f, 2.4f}};
    EXPECT_EQ(cells, diagonal);
    EXPECT_EQ(count("t ("), 5);
    for (int k = 1; k <= 5; ++k)
      EXPECT_TRUE(shared<game::gamemanager2_state>().cell_taken[k]) << "i" << k;
    for (int k = 2; k <= 5; ++k)
      EXPECT_TRUE(shared<game::gamemanager2_state>().letter_placed[k]) << "a" << k;
    EXPECT_EQ(shared<game::gamemanager2_state>().kananum, 0);
  }
}

TEST_F(fiveletters, the_feeder_keeps_its_timetable) {
  struct row {
    std::string interval;
    float period;
  };
  // The first row leaves the interval out and expects a copy each second, which pins the default.
  for (const row& r : {row{"", 1.0f}, row{"5", 5.0f}}) {
    fresh(1);
    load_json("stage", feeder_scene(r.interval));
    // Half-second mark -> templates spawned at it.
    std::map<int, std::set<int>> seen;
    std::map<int, int> before;
    // 260 frames of 0.05 s make 13 s, which passes the last mark checked below, 24 half-seconds or
    // 12 s.
    for (int f = 0; f < 260; ++f) {
      rt->frame(0.05);
      // Rounding to the nearest half-second absorbs a spawn seen a frame late: 1.05 s gives 2.1
      // and still lands on mark 2.
      const int mark = static_cast<int>(std::lround(rt->now() * 2.0));
      for (int n = 1; n <= 10; ++n) {
        // The bracket closes the number, so "O1(" does not also count copies of O10.
        const int c = count("O" + std::to_string(n) + "(");
        if (c > before[n]) seen[mark].insert(n);
        EXPECT_LE(c - before[n], 1);
        before[n] = c;
      }
    }
    for (int k = 1; k <= 24; ++k) {
      std::set<int> want;
      for (int n = 1; n <= 10; ++n) {
        // Template n is due first at n half-seconds, then once per period. At mark 13 with period
        // 5, n = 3 gives since = 5.0 and is wanted, while n = 4 gives 4.5 and is not. Halves are
        // exact in a float, so comparing with 0 is sound.
        const float since = 0.5f * static_cast<float>(k - n);
        if (k >= n && std::fmod(since, r.period) == 0.0f) want.insert(n);
      }
      EXPECT_EQ(seen[k], want) << "interval " << r.period << " at " << 0.5 * k << " s";
    }
  }
}

TEST_F(fiveletters, copies_appear_where_the_feeder_is_at_each_call) {
  load_json("stage", feeder_scene("1"));
  // Just past the first copy at 0.5 s. The feeder is moved before the second, due at 1.0 s, so O2
  // must show the new place.
  run(0.52);
  ASSERT_NE(find("O1(Clone)"), nullptr);
  EXPECT_EQ(find("O1(Clone)")->position().x, 3.0f);
  find("Feeder")->set_position({-4.0f, 2.0f});
  run(0.5);
  engine::entity* later = find("O2(Clone)");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->position().x, -4.0f);
  EXPECT_EQ(later->position().y, 2.0f);
}

TEST_F(fiveletters, an_interval_not_above_0_is_reported_and_the_default_used) {
  load_json("stage", feeder_scene("0"));
  frames(1);
  const auto log = rt->take_log();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("abcgen10 on \"Feeder\": interval"), std::string::npos) << log.back();
  run(5.0);
  EXPECT_EQ(count("O1("), 5);  // at 0.5, 1.5, 2.5, 3.5, 4.5 s
}

TEST_F(fiveletters, practice_after_a_shooter_run_starts_at_the_first_letter) {
  // Set before the load, so it is the scene's own start that has to clear these values.
  shared<game::gamemanager_state>().kananum = 17;  // left by a run
  shared<game::gamemanager_state>().bombOn = true;
  shared<game::gamemanager_state>().kananum2 = 3;
  load("stage");
  frames(1);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 0);
  EXPECT_FALSE(shared<game::gamemanager_state>().bombOn);
  EXPECT_EQ(shared<game::gamemanager_state>().kananum2,
            3);  // the taxi still sees the last run's waves
  EXPECT_EQ(count("t ("), 5);
  shoot_at(*letter(1));
  EXPECT_EQ(shared<game::gamemanager_state>().kananum, 1);
  // The finish rule waits for 46, which five letters never give.
  EXPECT_FALSE(find("FinishPanel")->shown_self());
  EXPECT_FALSE(shared<game::timer_state>().pouse);
}

// The practice offers letters 1 to 15 (five on the board, ten from the
// feeder): after the 15th the cue would wait for a letter that never comes.
TEST_F(fiveletters, the_practice_finishes_when_its_last_letter_is_hit) {
  load("stage");
  run(3.0);
  // One short of the end: the finish must not come at 14, only at 15.
  shared<game::gamemanager_state>().kananum = 14;
  frames(2);
  EXPECT_FALSE(find("FinishPanel")->shown_self());
  EXPECT_EQ(rt->speed(), 1.0f);
  shared<game::gamemanager_state>().kananum = 15;
  frames(2);
  EXPECT_EQ(shared<game::gamemanager2_state>().kananum, 46);
  EXPECT_TRUE(shared<game::timer_state>().pouse);
  EXPECT_TRUE(find("FinishPanel")->shown_self());
  EXPECT_EQ(rt->speed(), 0.0f);
  ASSERT_TRUE(rt->store().has("Time"));
  EXPECT_NEAR(rt->store().get_float("Time"), 3.0f, 0.1f);
}

}  // namespace
}  // namespace letters_test
