// Achievement marks from the streak and win counters, and their panels.
#include <string>
#include <vector>

#include "extras/achievemanager.h"
#include "extras/fakes.h"
#include "shell/keys.h"

namespace game {
namespace {

using game_test::label_entity;
using game_test::scene_of;

// Each name serves as a store key and, with "UI" added, as both the panel's entity name and the
// manager's setting. earned() answers in this order, so expected lists must keep it.
const std::vector<std::string> marks = {"winconti5", "winconti10", "winconti20",
                                        "win100",    "win1000",    "win3000"};

class achievements : public testing::extras_test {
 protected:
  void SetUp() override {
    extras_test::SetUp();
    std::vector<std::string> es;
    // The object is left open here and closed after the loop. Each mark adds a reference to its
    // panel, so winconti5 adds "winconti5UI": "@winconti5UI".
    std::string manager = R"({"class": "achievemanager")";
    for (const std::string& m : marks) {
      es.push_back(label_entity(m + "UI", "", false));
      manager += ", \"" + m + "UI\": \"@" + m + "UI\"";
    }
    es.push_back(R"({"name": "Board", "components": [)" + manager + "}]}");
    load("achievement", scene_of(es));
  }
  // Marks in the store and panels shown, in table order.
  std::vector<std::string> earned() {
    std::vector<std::string> out;
    for (const std::string& m : marks) {
      // Mark and panel must agree both ways: a panel shown without its mark fails just like a mark
      // whose panel stays hidden.
      EXPECT_EQ(store().has(m), shown(m + "UI")) << m;
      if (!store().has(m)) continue;
      EXPECT_EQ(store().get_int(m), 1) << m;
      out.push_back(m);
    }
    return out;
  }
};

TEST_F(achievements, thresholds_of_streaks_and_totals) {
  struct row {
    std::int32_t streak, wins;
    std::vector<std::string> expected;
  };
  // The rows sit on the edges. A streak of 9 and 99 wins fall one short of the next marks; 20,
  // 1000 and 3000 reach theirs exactly and bring the lower marks of the same counter along.
  const std::vector<row> rows = {
      {9, 99, {"winconti5"}},
      {20, 0, {"winconti5", "winconti10", "winconti20"}},
      {0, 1000, {"win100", "win1000"}},
      {4, 3000, {"win100", "win1000", "win3000"}},
  };
  for (const row& r : rows) {
    // The scene stays loaded from row to row and marks outlast their counters, so both the store
    // and the panels must be cleared or a row would inherit the marks before it.
    store().delete_all();
    for (const std::string& m : marks) named(m + "UI").show(false);
    store().set_int(keys::youwinconti, r.streak);
    store().set_int(keys::youwin, r.wins);
    frames();
    EXPECT_EQ(earned(), r.expected) << "streak " << r.streak << " wins " << r.wins;
  }
}

TEST_F(achievements, a_mark_stays_when_the_counters_fall_back) {
  // No counter is stored, so the panel can only come from the mark. The lower winconti5 must not
  // be filled in from it.
  store().set_int(keys::winconti10, 1);  // from an earlier streak
  frames();
  EXPECT_EQ(earned(), std::vector<std::string>{"winconti10"});
}

TEST_F(achievements, empty_store_writes_and_shows_nothing) {
  // Reading missing counters must not create them: the check below covers every key, not just the
  // marks.
  frames(2);
  EXPECT_TRUE(store().keys().empty());
  EXPECT_TRUE(earned().empty());
}

}  // namespace
}  // namespace game
