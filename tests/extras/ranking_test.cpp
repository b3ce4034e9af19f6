// The ranking button sends the whole part of the stored best result.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "extras/fakes.h"
#include "extras/rankingbutton.h"
#include "shell/keys.h"

namespace game {
namespace {

using game_test::scene_of;

// These tests store a best result, start a rankingbutton and press it, then read what reached the
// fake ranking service. Opening the scene again makes a new button that reads the store afresh,
// since the value is taken at start while the key's presence is checked at the press.
class ranking_button : public testing::extras_test {
 protected:
  void open(std::optional<float> best) {
    if (best) store().set_float(keys::Time, *best);
    load("ranking", scene_of({R"({"name": "Send", "components": [{"class": "rankingbutton"}]})"}));
    frames();
  }
};

TEST_F(ranking_button, sends_the_whole_part_to_board_zero) {
  struct row {
    float best;
    std::int64_t sent;
  };
  // The fraction is cut off, not rounded: 37.9 sends 37, and 0.4 still sends a 0.
  for (row r : {row{37.9f, 37}, row{250.0f, 250}, row{0.4f, 0}}) {
    ranking.scores.clear();
    open(r.best);
    run_op<rankingbutton>("rank");
    ASSERT_EQ(ranking.scores.size(), 1u) << r.best;
    EXPECT_EQ(ranking.scores[0].board, 0);
    EXPECT_EQ(ranking.scores[0].score, r.sent);
  }
}

TEST_F(ranking_button, presence_is_checked_at_the_press_and_the_value_taken_at_start) {
  open(std::nullopt);
  run_op<rankingbutton>("rank");
  EXPECT_TRUE(ranking.scores.empty());

  store().set_float(keys::Time, 42.0f);  // written after start: the value read at start goes
  run_op<rankingbutton>("rank");
  ASSERT_EQ(ranking.scores.size(), 1u);
  EXPECT_EQ(ranking.scores[0].score, 0);

  // With the key gone the press sends nothing, so the count stays at 1.
  store().delete_all();
  run_op<rankingbutton>("rank");
  EXPECT_EQ(ranking.scores.size(), 1u);
}

TEST_F(ranking_button, a_damaged_best_result_is_not_sent) {
  for (float bad : {std::nanf(""), INFINITY, 1e30f, -1.0f, -0.5f}) {
    ranking.scores.clear();
    log();
    open(bad);
    run_op<rankingbutton>("rank");
    EXPECT_TRUE(ranking.scores.empty()) << bad;
    EXPECT_EQ(log().size(), 1u) << bad;
  }
  // A best result kept as an integer is damage too, not a score of 0 or -1.
  for (std::int32_t bad : {-1, 0, 37}) {
    ranking.scores.clear();
    store().delete_all();
    store().set_int(keys::Time, bad);
    open(std::nullopt);
    log();
    run_op<rankingbutton>("rank");
    EXPECT_TRUE(ranking.scores.empty()) << bad;
    EXPECT_EQ(log().size(), 1u) << bad;
  }
}

}  // namespace
}  // namespace game
