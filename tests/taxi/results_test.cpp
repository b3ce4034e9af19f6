// Result panels, the best-fare board and the unlocks.
#include "taxi/results.h"

#include <algorithm>

#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

// The class name is pasted into the component, so one scene serves every result class. The panel
// starts hidden, with both labels as its children.
std::string result_scene(const std::string& cls) {
  return R"({"entities": [
    {"name": "panel", "shown": false, "ui": {"size": [600, 400]},
     "children": [{"name": "now", "ui": {"size": [400, 60]}, "label": {"text": ""}},
                  {"name": "best", "ui": {"size": [400, 60]}, "label": {"text": ""}}]},
    {"name": "result", "components": [{"class": ")" +
         cls + R"(", "resultUI": "@panel",
      "resultscore": "@panel/now", "bestscore": "@panel/best"}]}]})";
}

class results : public stage {
 protected:
  // One run of the Asakusa stage ending with these earnings and passengers.
  void run_asakusa(float earnings, std::int32_t passengers) {
    // Only the scene is loaded anew; the store carries over, which is how one call sees the best
    // fare and milestone left by the call before.
    load(result_scene("asakusaresultgame"));
    frames(2);
    EXPECT_FALSE(shown("panel"));  // nothing until the run ends
    // Earnings and passengers are set before the flag goes up, since the panel takes them when the
    // run ends.
    shared<game::scocou_state>().score = earnings;
    shared<game::passcou_state>().count = passengers;
    shared<game::resultbutton_state>().result = true;
    frames(2);
    EXPECT_TRUE(shown("panel"));
    // Lowered again for the next call. If it stayed up, the next scene would begin with its run
    // already over and show the panel at once.
    shared<game::resultbutton_state>().result = false;
  }
  // Tells an absent key from a stored 0, which the number alone could not do.
  std::string stored(const std::string& key) {
    return rt->store().has(key) ? std::to_string(rt->store().get_int(key)) : "missing";
  }
};

TEST_F(results, best_fare_and_milestone_across_runs) {
  // With nothing stored the panel gives the old best as 0, while the key already holds the new
  // 12340. 49 passengers are one short of the milestone, so that key is not written.
  run_asakusa(12340, 49);
  EXPECT_EQ(text_of("now"), "This time:12340yen");
  EXPECT_EQ(text_of("best"), "Best:0yen");
  EXPECT_EQ(stored("HighScore"), "12340");
  EXPECT_EQ(stored("passcou1"), "missing");

  // The reverse case: 9000 is below the best and leaves it alone, while the 50th passenger stores
  // the milestone. The two are decided separately.
  run_asakusa(9000, 50);
  EXPECT_EQ(text_of("best"), "Best:12340yen");
  EXPECT_EQ(stored("HighScore"), "12340");
  EXPECT_EQ(stored("passcou1"), "50");

  run_asakusa(20000, 3);
  EXPECT_EQ(text_of("best"), "Best:12340yen");  // the old best on the panel
  EXPECT_EQ(stored("HighScore"), "20000");
}

TEST_F(results, negative_earnings_show_but_never_replace_a_best) {
  run_asakusa(-99580, 0);
  EXPECT_EQ(text_of("now"), "This time:-99580yen");
  EXPECT_EQ(stored("HighScore"), "missing");
  // With 0 stored, -5 is lower and changes nothing. The run before had no key to compare with and
  // still wrote none, so negative earnings are kept out in both cases.
  rt->store().set_int("HighScore", 0);
  run_asakusa(-5, 0);
  EXPECT_EQ(stored("HighScore"), "0");
}

TEST_F(results, every_stage_writes_its_own_keys_at_its_threshold) {
  for (const game::result_row& row : game::result_table) {
    // Emptied for each row, so that the list of keys at the end holds only what this stage wrote.
    rt->store().delete_all();
    load(result_scene(row.cls), row.scene);
    frames(1);
    shared<game::scocou_state>().score = 777;
    // Exactly the threshold, which must be enough.
    shared<game::passcou_state>().count = row.threshold;
    shared<game::resultbutton_state>().result = true;
    frames(1);
    shared<game::resultbutton_state>().result = false;
    EXPECT_EQ(stored(row.best_key), "777") << row.cls;
    std::vector<std::string> want{row.best_key};
    // A row may have no milestone key; then the best fare must be the only key written.
    if (row.milestone_key) {
      EXPECT_EQ(stored(row.milestone_key), std::to_string(row.threshold)) << row.cls;
      want.push_back(row.milestone_key);
      // The lists are compared in order, so the expected keys are sorted to match the store's
      // list. An extra key fails the comparison just as a missing one does.
      std::sort(want.begin(), want.end());
    }
    EXPECT_EQ(rt->store().keys(), want) << row.cls;
  }
}

// The entities n1 to n7, d1 to d6 and "final" are bare markers that start hidden, so one that
// shows was revealed by its component. All four components sit on one visible entity and read the
// same store.
const char* unlock_scene = R"({"entities": [
  {"name": "n1", "shown": false}, {"name": "n2", "shown": false}, {"name": "n3", "shown": false},
  {"name": "n4", "shown": false}, {"name": "n5", "shown": false}, {"name": "n6", "shown": false},
  {"name": "n7", "shown": false}, {"name": "final", "shown": false},
  {"name": "d1", "shown": false}, {"name": "d2", "shown": false}, {"name": "d3", "shown": false},
  {"name": "d4", "shown": false}, {"name": "d5", "shown": false}, {"name": "d6", "shown": false},
  {"name": "b1", "ui": {"size": [200, 40]}, "label": {"text": ""}},
  {"name": "b8", "ui": {"size": [200, 40]}, "label": {"text": ""}},
  {"name": "ui", "components": [
    {"class": "selectui", "asakusanightUI": "@n1", "shibakouenUI": "@n2", "shibakouennaightresultUI": "@n3",
     "ginzaresultUI": "@n4", "ginzanightresultUI": "@n5", "kabukityouresultUI": "@n6",
     "kabukityounightresultUI": "@n7"},
    {"class": "taxiui", "shibakouenUI": "@d1", "shibakouenUI2": "@d2", "ginzaresultUI": "@d3",
     "ginzaresultUI2": "@d4", "kabukityouresultUI": "@d5", "kabukityouresultUI2": "@d6"},
    {"class": "twaelui", "twaelUI": "@final"},
    {"class": "highscore", "bestscore": "@b1", "bestscore8": "@b8"}]}]})";

TEST_F(stage, milestones_reveal_the_later_districts) {
  rt->store().set_int("passcou1", 50);
  rt->store().set_int("passcou4", 110);
  load(unlock_scene, "select");
  frames(1);
  // selectui: passcou1 opens n1, passcou4 opens n4; taxiui: passcou4 opens d3, d4.
  const std::vector<std::pair<const char*, bool>> want{
      {"n1", true},  {"n2", false}, {"n3", false}, {"n4", true},    {"n5", false},
      {"n6", false}, {"n7", false}, {"d1", false}, {"d2", false},   {"d3", true},
      {"d4", true},  {"d5", false}, {"d6", false}, {"final", false}};
  for (auto [name, on] : want) EXPECT_EQ(shown(name), on) << name;
  // Stored while the scene is running, without a reload: the unlocks look at the store again on
  // later frames. This one key opens a marker of selectui and a pair of taxiui.
  rt->store().set_int("passcou2", 100);
  frames(1);
  EXPECT_TRUE(shown("n2"));
  EXPECT_TRUE(shown("d1"));
  EXPECT_TRUE(shown("d2"));
}

TEST_F(stage, final_stage_opens_at_the_exact_marks_and_not_one_yen_below) {
  // Fills the store with every best fare at its mark, except the one at index short_of, which is
  // lower by the given amount. An index of -1 matches none, so all marks are met.
  auto set_marks = [&](int short_of, std::int32_t by) {
    rt->store().delete_all();
    rt->store().set_int("passcou8", 130);
    for (std::size_t k = 0; k < 8; ++k)
      rt->store().set_int(game::result_table[k].best_key,
                          game::twaelui::marks[k] - (static_cast<int>(k) == short_of ? by : 0));
  };
  set_marks(-1, 0);
  load(unlock_scene, "select");
  frames(1);
  EXPECT_TRUE(shown("final"));
  EXPECT_EQ(text_of("b1"), "300000yen");
  EXPECT_EQ(text_of("b8"), "3000000yen");
  // Each mark in turn is one yen short while the other seven are met, so a mark of 300000 is
  // stored as 299999. A single shortfall must keep the stage closed, whichever it is.
  for (int k = 0; k < 8; ++k) {
    set_marks(k, 1);
    // Loading again hides "final", which the scene before may have left showing.
    load(unlock_scene, "select");
    frames(1);
    EXPECT_FALSE(shown("final")) << game::result_table[static_cast<std::size_t>(k)].best_key;
  }
  set_marks(-1, 0);
  rt->store().set_int("passcou8", 0);  // any value: only presence counts
  load(unlock_scene, "select");
  frames(1);
  EXPECT_TRUE(shown("final"));
  set_marks(-1, 0);
  load(unlock_scene, "select");
  frames(1);
  // Unlike the unlocks above, the board does not follow the store, so emptying it leaves the label
  // as it was.
  rt->store().delete_all();  // read once at start: the board keeps what it read
  frames(1);
  EXPECT_EQ(text_of("b1"), "300000yen");
}

}  // namespace
