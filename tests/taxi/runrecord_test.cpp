// The run record: wins, losses, the streak and pet food, once per run.
#include "taxi/runrecord.h"

#include <cstdint>
#include <limits>
#include <string>

#include "taxi/results.h"
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

constexpr const char* record_scene =
    R"({"entities": [{"name": "end", "components": [{"class": "runrecord"}]}]})";
constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();

class runrecord : public stage {
 protected:
  // A run that ends with these earnings and passengers, then a few frames of
  // its result.
  void end_run(float earnings, std::int32_t passengers) {
    shared<game::resultbutton_state>().result = false;  // as restart lowers it
    load(record_scene);
    frames(2);
    shared<game::scocou_state>().score = earnings;
    shared<game::passcou_state>().count = passengers;
    shared<game::resultbutton_state>().result = true;
    frames(1);
  }
  std::string stored(const std::string& key) {
    return rt->store().has(key) ? std::to_string(rt->store().get_int(key)) : "missing";
  }
  void put(const std::string& key, std::int32_t v) { rt->store().set_int(key, v); }
};

TEST_F(runrecord, money_in_hand_wins_anything_else_loses_and_breaks_the_streak) {
  struct row {
    float earnings;
    bool won;
  };
  // Earnings are floored: less than one whole yen is no win.
  for (const row r : {row{12340, true}, row{1, true}, row{0.99f, false}, row{0, false},
                      row{-0.5f, false}, row{-99580, false}}) {
    SCOPED_TRACE(r.earnings);
    put("youwin", 7);
    put("youlose", 2);
    put("youwinconti", 4);
    end_run(r.earnings, 0);
    EXPECT_EQ(stored("youwin"), r.won ? "8" : "7");
    EXPECT_EQ(stored("youlose"), r.won ? "2" : "3");
    EXPECT_EQ(stored("youwinconti"), r.won ? "5" : "0");
  }
}

TEST_F(runrecord, first_run_on_an_empty_store) {
  end_run(820, 3);
  EXPECT_EQ(stored("youwin"), "1");
  EXPECT_EQ(stored("youwinconti"), "1");
  EXPECT_EQ(stored("youlose"), "missing");
  EXPECT_EQ(stored("petfood"), "missing");  // fewer than ten passengers bring nothing

  rt->store().delete_all();
  end_run(-9000, 0);
  EXPECT_EQ(stored("youlose"), "1");
  EXPECT_EQ(stored("youwinconti"), "0");
  EXPECT_EQ(stored("youwin"), "missing");
}

TEST_F(runrecord, every_ten_passengers_bring_a_portion_of_food) {
  struct row {
    std::int32_t passengers;
    const char* from_empty;
    const char* from_three;
  };
  for (const row r :
       {row{0, "missing", "3"}, row{9, "missing", "3"}, row{10, "1", "4"}, row{25, "2", "5"}}) {
    SCOPED_TRACE(r.passengers);
    rt->store().delete_all();
    end_run(100, r.passengers);
    EXPECT_EQ(stored("petfood"), r.from_empty);
    put("petfood", 3);
    end_run(-100, r.passengers);  // a lost run feeds the pet all the same
    EXPECT_EQ(stored("petfood"), r.from_three);
  }
}

TEST_F(runrecord, every_full_minute_on_the_road_brings_a_portion_too) {
  struct row {
    int tenths;  // tenths of game seconds driven before the run ends
    std::int32_t passengers;
    const char* portions;
  };
  for (const row r : {row{590, 0, "missing"}, row{605, 0, "1"}, row{1510, 25, "4"}}) {
    SCOPED_TRACE(r.tenths);
    rt->store().delete_all();
    shared<game::resultbutton_state>().result = false;
    load(record_scene);
    frames(r.tenths, 0.1);
    shared<game::passcou_state>().count = r.passengers;
    shared<game::resultbutton_state>().result = true;
    frames(1);
    EXPECT_EQ(stored("petfood"), r.portions);
  }
  // A frozen clock (mentality at 0, the pause panel) adds no time.
  rt->store().delete_all();
  shared<game::resultbutton_state>().result = false;
  load(record_scene);
  rt->set_speed(0);
  frames(1500, 0.1);
  shared<game::passcou_state>().count = 0;
  shared<game::resultbutton_state>().result = true;
  frames(1);
  EXPECT_EQ(stored("petfood"), "missing");
  rt->set_speed(1);
}

TEST_F(runrecord, records_once_while_the_result_stays_up_and_again_after_a_restart) {
  end_run(500, 30);
  frames(200);
  shared<game::resultbutton_state>().result = false;  // lowered and raised again in the same scene
  frames(1);
  shared<game::resultbutton_state>().result = true;
  frames(5);
  EXPECT_EQ(stored("youwin"), "1");
  EXPECT_EQ(stored("youwinconti"), "1");
  EXPECT_EQ(stored("petfood"), "3");
  EXPECT_TRUE(first<game::runrecord>().recorded);

  end_run(500, 30);  // the scene loads again: a new run
  EXPECT_EQ(stored("youwin"), "2");
  EXPECT_EQ(stored("youwinconti"), "2");
  EXPECT_EQ(stored("petfood"), "6");
}

TEST_F(runrecord, nothing_before_the_run_ends) {
  load(record_scene);
  shared<game::scocou_state>().score = 5000;
  shared<game::passcou_state>().count = 40;
  frames(100);
  EXPECT_FALSE(first<game::runrecord>().recorded);
  EXPECT_EQ(stored("youwin"), "missing");
  EXPECT_EQ(stored("youlose"), "missing");
  EXPECT_EQ(stored("petfood"), "missing");
}

TEST_F(runrecord, sums_hold_at_the_largest_integer) {
  put("youwin", top);
  put("youwinconti", top);
  put("petfood", top - 1);
  end_run(100, 50);
  EXPECT_EQ(stored("youwin"), std::to_string(top));
  EXPECT_EQ(stored("youwinconti"), std::to_string(top));
  EXPECT_EQ(stored("petfood"), std::to_string(top));

  put("youlose", top);
  end_run(-1, 0);
  EXPECT_EQ(stored("youlose"), std::to_string(top));
  EXPECT_EQ(stored("youwinconti"), "0");
}

// Every stage has the record from its shared end-run button and takes the
// run in the very frame it ends, before a Title or Play again press can come.
TEST_F(runrecord, every_stage_records_in_the_frame_its_run_ends) {
  for (const game::result_row& row : game::result_table) {
    SCOPED_TRACE(row.scene);
    rt->store().delete_all();
    load_scene(row.scene);
    frames(1);
    shared<game::scocou_state>().score = 1000;
    shared<game::passcou_state>().count = 10;
    shared<game::resultbutton_state>().result = true;
    frames(1);
    EXPECT_EQ(stored("youwin"), "1");
    EXPECT_EQ(stored("petfood"), "1");
    shared<game::resultbutton_state>().result = false;
  }
}

}  // namespace
