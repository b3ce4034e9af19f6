// Earnings: precedence, fares, penalties and popups.
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

// Both popups start hidden, and each keeps its text in a child, reached by a path such as
// "@plus/plustext". The running total is written to the label of the entity that carries scocou.
const char* earnings_scene = R"({
  "entities": [
    {"name": "seat", "tag": "backseat", "position": [0, 0]},
    {"name": "plus", "shown": false, "ui": {"size": [200, 60]},
     "children": [{"name": "plustext", "ui": {"size": [200, 60]}, "label": {"text": ""}}]},
    {"name": "minus", "shown": false, "ui": {"size": [200, 60]},
     "children": [{"name": "minustext", "ui": {"size": [200, 60]}, "label": {"text": ""}}]},
    {"name": "earnings", "ui": {"size": [300, 60]}, "label": {"text": ""},
     "components": [{"class": "scocou", "moneyUI": "@plus", "backmoneyUI": "@minus",
                     "money": "@plus/plustext", "bmoney": "@minus/minustext"}]}
  ]})";

class earnings : public stage {
 protected:
  // Each test starts from a loaded scene that has already run one frame, so a flag raised in a
  // test is handled by that test's next frames() call.
  void SetUp() override {
    stage::SetUp();
    load(earnings_scene);
    frames(1);
  }
};

// The amounts in a row lie 80 apart: row 7 allows only 420 and 500, while row 0 allows nine, from
// 420 to 420 + 8 * 80 = 1060.
TEST_F(earnings, fare_kinds_add_base_plus_80_per_draw_within_their_range) {
  // Each row: flag index, lowest and highest amount the table allows.
  struct row {
    std::size_t k;
    int lo, hi;
  };
  for (row r : {row{0, 420, 1060}, row{2, 1420, 9260}, row{7, 420, 500}, row{12, 1420, 25260}}) {
    // The score runs on from row to row, so a fare is measured as the difference across its one
    // frame.
    const float before = shared<game::scocou_state>().score;
    game::pay_flag(*rt, r.k) = true;
    frames(1);
    const int amount = static_cast<int>(shared<game::scocou_state>().score - before);
    EXPECT_GE(amount, r.lo) << game::fare_table[r.k].flag;
    EXPECT_LE(amount, r.hi) << game::fare_table[r.k].flag;
    EXPECT_EQ((amount - r.lo) % 80, 0) << game::fare_table[r.k].flag;
    EXPECT_EQ(text_of("plustext"), "+" + std::to_string(amount));
  }
  EXPECT_TRUE(shown("plus"));
  EXPECT_EQ(
      text_of("earnings"),
      "Earnings:" + std::to_string(static_cast<int>(shared<game::scocou_state>().score)) + "yen");
}

TEST_F(earnings, only_the_first_raised_flag_applies_and_all_are_lowered) {
  game::pay_flag(*rt, game::olpay::index) = true;
  game::pay_flag(*rt, game::policepay::index) = true;
  game::pay_flag(*rt, game::twaelpay::index) = true;
  frames(1);
  EXPECT_GT(shared<game::scocou_state>().score, 0);  // the office worker's fare, no penalty
  EXPECT_FALSE(shown("minus"));
  // -1 means that no flag is raised. The two losing flags were dropped in the same step, not kept
  // for later ones.
  EXPECT_EQ(game::first_raised_pay(*rt), -1);
  // Two boardings of one kind before one step are one fare.
  const float before = shared<game::scocou_state>().score;
  game::pay_flag(*rt, game::hostespay::index) = true;
  game::pay_flag(*rt, game::hostespay::index) = true;
  frames(1);
  const float added = shared<game::scocou_state>().score - before;
  // This kind pays 420 or 500, so two fares would add at least 840.
  EXPECT_TRUE(added == 420 || added == 500) << added;
}

TEST_F(earnings, robber_at_100420_leaves_minus_99580) {
  // The seed fixes the draw that sets the penalty, here 200000, and must be set before the frame
  // that draws. The total may go below zero: 100420 - 200000 = -99580. Whole numbers of this size
  // are exact in a float, so plain equality works.
  rt->random().seed(taxi_test::seed_for_first_draw(1, 3, 2));
  shared<game::scocou_state>().score = 100420;
  game::pay_flag(*rt, game::robberypay::index) = true;
  frames(1);
  EXPECT_EQ(shared<game::scocou_state>().score, -99580);
  EXPECT_EQ(text_of("earnings"), "Earnings:-99580yen");
  EXPECT_EQ(text_of("minustext"), "-200000");
  EXPECT_TRUE(shown("minus"));
  EXPECT_FALSE(shown("plus"));
}

TEST_F(earnings, final_stage_passenger_adds_exactly_one_yen) {
  game::pay_flag(*rt, game::twaelpay::index) = true;
  frames(1);
  EXPECT_EQ(shared<game::scocou_state>().score, 1);
  EXPECT_EQ(text_of("plustext"), "+1");
}

TEST_F(earnings, popups_stay_two_seconds_of_game_time_and_freeze_with_the_clock) {
  game::pay_flag(*rt, game::olpay::index) = true;
  frames(1);
  // Raised one frame after the fare, because a step applies a single flag and lowers the rest;
  // raised together, only one popup would show.
  game::pay_flag(*rt, game::policepay::index) = true;
  frames(1);
  ASSERT_TRUE(shown("plus"));
  ASSERT_TRUE(shown("minus"));
  rt->set_speed(0);
  frames(500);  // ten real seconds frozen
  EXPECT_TRUE(shown("plus"));
  EXPECT_TRUE(shown("minus"));
  rt->set_speed(1);
  // A frame is 0.02 s, so 90 frames make 1.8 s and the 15 after them bring it to 2.1 s, just past
  // the limit for both popups.
  frames(90);  // 1.8 s of game time since they showed
  EXPECT_TRUE(shown("plus"));
  EXPECT_TRUE(shown("minus"));
  frames(15);
  EXPECT_FALSE(shown("plus"));
  EXPECT_FALSE(shown("minus"));
  EXPECT_FALSE(shared<game::scocou_state>().moneyui);
  // With the popups gone, mtime reads the full two seconds, not a used-up remainder.
  EXPECT_EQ(first<game::scocou>().mtime, 2);
}

TEST_F(stage, pay_components_fire_only_on_the_back_seat) {
  load(R"({"entities": [
    {"name": "seat", "tag": "backseat"}, {"name": "road", "tag": "ground"},
    {"name": "p", "components": [{"class": "drankpay"}, {"class": "dranktouch"}]}]})");
  frames(1);
  // The road touches the same entity first, so it is the other side's tag that decides. No frame
  // runs between contact and check: the contact itself raises the flags, one for pay and one for
  // touch.
  rt->contact(named("p"), named("road"), true);
  EXPECT_FALSE(game::pay_flag(*rt, game::drankpay::index));
  EXPECT_FALSE(game::touch_flag(*rt, game::dranktouch::index));
  rt->contact(named("p"), named("seat"), true);
  EXPECT_TRUE(game::pay_flag(*rt, game::drankpay::index));
  EXPECT_TRUE(game::touch_flag(*rt, game::dranktouch::index));
}

// Built on stage and not earnings, so that the flag can go up before the scene is loaded. The
// result tells the cases apart: 1 is a reset score plus the fare, 5001 would mean no reset, and 0
// a lost flag.
TEST_F(stage, a_flag_raised_between_stages_is_applied_after_the_reset) {
  shared<game::scocou_state>().score = 5000;
  game::pay_flag(*rt, game::twaelpay::index) = true;
  load(earnings_scene);
  frames(1);
  EXPECT_EQ(shared<game::scocou_state>().score, 1);
}

}  // namespace
