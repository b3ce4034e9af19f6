// Earnings: precedence, fares, penalties and popups.
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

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
  void SetUp() override {
    stage::SetUp();
    load(earnings_scene);
    frames(1);
  }
};

TEST_F(earnings, fare_kinds_add_base_plus_80_per_draw_within_their_range) {
  // Each row: flag index, lowest and highest amount the table allows.
  struct row {
    std::size_t k;
    int lo, hi;
  };
  for (row r : {row{0, 420, 1060}, row{2, 1420, 9260}, row{7, 420, 500}, row{12, 1420, 25260}}) {
    const float before = game::scocou::score;
    game::pay_flag(r.k) = true;
    frames(1);
    const int amount = static_cast<int>(game::scocou::score - before);
    EXPECT_GE(amount, r.lo) << game::fare_table[r.k].flag;
    EXPECT_LE(amount, r.hi) << game::fare_table[r.k].flag;
    EXPECT_EQ((amount - r.lo) % 80, 0) << game::fare_table[r.k].flag;
    EXPECT_EQ(text_of("plustext"), "+" + std::to_string(amount));
  }
  EXPECT_TRUE(shown("plus"));
  EXPECT_EQ(text_of("earnings"),
            "Earnings:" + std::to_string(static_cast<int>(game::scocou::score)) + "yen");
}

TEST_F(earnings, only_the_first_raised_flag_applies_and_all_are_lowered) {
  game::olpay::flag = true;
  game::policepay::flag = true;
  game::twaelpay::flag = true;
  frames(1);
  EXPECT_GT(game::scocou::score, 0);  // the office worker's fare, no penalty
  EXPECT_FALSE(shown("minus"));
  EXPECT_EQ(game::first_raised_pay(), -1);
  // Two boardings of one kind before one step are one fare.
  const float before = game::scocou::score;
  game::hostespay::flag = true;
  game::hostespay::flag = true;
  frames(1);
  const float added = game::scocou::score - before;
  EXPECT_TRUE(added == 420 || added == 500) << added;
}

TEST_F(earnings, robber_at_100420_leaves_minus_99580) {
  rt->random().seed(taxi_test::seed_for_first_draw(1, 3, 2));
  game::scocou::score = 100420;
  game::robberypay::flag = true;
  frames(1);
  EXPECT_EQ(game::scocou::score, -99580);
  EXPECT_EQ(text_of("earnings"), "Earnings:-99580yen");
  EXPECT_EQ(text_of("minustext"), "-200000");
  EXPECT_TRUE(shown("minus"));
  EXPECT_FALSE(shown("plus"));
}

TEST_F(earnings, final_stage_passenger_adds_exactly_one_yen) {
  game::twaelpay::flag = true;
  frames(1);
  EXPECT_EQ(game::scocou::score, 1);
  EXPECT_EQ(text_of("plustext"), "+1");
}

TEST_F(earnings, popups_stay_two_seconds_of_game_time_and_freeze_with_the_clock) {
  game::olpay::flag = true;
  frames(1);
  game::policepay::flag = true;
  frames(1);
  ASSERT_TRUE(shown("plus"));
  ASSERT_TRUE(shown("minus"));
  rt->set_speed(0);
  frames(500);  // ten real seconds frozen
  EXPECT_TRUE(shown("plus"));
  EXPECT_TRUE(shown("minus"));
  rt->set_speed(1);
  frames(90);  // 1.8 s of game time since they showed
  EXPECT_TRUE(shown("plus"));
  EXPECT_TRUE(shown("minus"));
  frames(15);
  EXPECT_FALSE(shown("plus"));
  EXPECT_FALSE(shown("minus"));
  EXPECT_FALSE(game::scocou::moneyui);
  EXPECT_EQ(first<game::scocou>().mtime, 2);
}

TEST_F(stage, pay_components_fire_only_on_the_back_seat) {
  load(R"({"entities": [
    {"name": "seat", "tag": "backseat"}, {"name": "road", "tag": "ground"},
    {"name": "p", "components": [{"class": "drankpay"}, {"class": "dranktouch"}]}]})");
  frames(1);
  rt->contact(named("p"), named("road"), true);
  EXPECT_FALSE(game::drankpay::flag);
  EXPECT_FALSE(game::dranktouch::flag);
  rt->contact(named("p"), named("seat"), true);
  EXPECT_TRUE(game::drankpay::flag);
  EXPECT_TRUE(game::dranktouch::flag);
}

TEST_F(stage, a_flag_raised_between_stages_is_applied_after_the_reset) {
  game::scocou::score = 5000;
  game::twaelpay::flag = true;
  load(earnings_scene);
  frames(1);
  EXPECT_EQ(game::scocou::score, 1);
}

}  // namespace
