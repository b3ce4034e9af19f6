// Progress on screen: a locked entry's dimmed stand-in, the passengers
// against the next milestone, and the result panel's news.
#include "taxi/progress.h"

#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

class progress : public stage {};

TEST_F(progress, a_locked_entry_shows_its_stand_in_until_it_is_revealed) {
  load(R"({"entities": [
    {"name": "entry", "shown": false, "ui": {"anchor": [0.5, 0.5], "size": [100, 40]},
     "button": {"op": "restart.LoadingNewScene"}, "components": [{"class": "restart"}]},
    {"name": "lock", "ui": {"anchor": [0.5, 0.5], "size": [100, 40]},
     "components": [{"class": "lockui", "entry": "@entry", "lockUI": "@lock/Locked"}],
     "children": [{"name": "Locked", "shown": false, "ui": {"anchor": [0.5, 0.5], "size": [100, 40]}}]}]})",
       "select");
  rt->frame(0.02);
  EXPECT_TRUE(shown("Locked"));
  EXPECT_EQ(named("Locked").button(), nullptr);  // nothing to press
  // Revealed by hand, in place of an unlock; lockui follows the entry's state on the next frame.
  named("entry").show(true);
  rt->frame(0.02);
  EXPECT_FALSE(shown("Locked"));
}

TEST_F(progress, the_goal_counts_the_run_toward_its_milestone) {
  struct row {
    bool stored;
    int count;
    const char* text;
  };
  // The second row reaches 50 in the run itself with nothing stored, and already reads as open.
  // The third has the milestone stored from earlier, so it keeps the count of 12 but no longer
  // says "to open".
  for (const row& r : {row{false, 12, "12/50 to open Asakusa by night"},
                       row{false, 50, "Asakusa by night is open"},
                       row{true, 12, "12/50, Asakusa by night open"}}) {
    // Clears what the row before left in the shared class states, such as its passenger count. The
    // store is separate and is set or emptied just below.
    restore_class_state();
    if (r.stored)
      rt->store().set_int("passcou1", 50);
    else
      rt->store().delete_all();
    load(
        R"({"entities": [{"name": "Goal", "ui": {"anchor": [1, 0], "size": [300, 40]}, "label": {"text": ""},
             "components": [{"class": "passgoal", "goal": 50, "opens": "Asakusa by night", "milestone": "passcou1"}]}]})");
    rt->frame(0.02);
    // Written after the first frame, so the label must follow a count that changes during the run
    // and not just one read at the start.
    shared<game::passcou_state>().count = r.count;
    rt->frame(0.02);
    EXPECT_EQ(text_of("Goal"), r.text);
  }
}

TEST_F(progress, the_result_names_a_record_with_its_amount_and_the_run_against_the_milestone) {
  struct row {
    // A missing best and a stored 0 are different cases, so -1 stands for no key at all.
    int best_before;  // -1: none stored
    bool open_before;
    float earnings;
    int count;
    const char* news;
    const char* progress;
  };
  // A record must be strictly higher: 12340 against 12340 gives no news, while 12341.7 is rounded
  // down to 12341 and wins by one yen. That row also reaches 50 for the first time, so both
  // messages share the line. A milestone stored before the run is not announced again, even with
  // 80 passengers.
  for (const row& r :
       {row{-1, false, 12340, 49, "New best! 12340yen",
            "Passengers: 49/50 to open Asakusa by night"},
        row{12340, false, 9000, 50, "Opened: Asakusa by night",
            "Passengers: Asakusa by night is open"},
        row{12340, false, 12341.7f, 50, "New best! 12341yen  Opened: Asakusa by night",
            "Passengers: Asakusa by night is open"},
        row{12340, true, 12340, 80, "", "Passengers: 80/50, Asakusa by night open"},
        row{0, false, -99580, 0, "", "Passengers: 0/50 to open Asakusa by night"}}) {
    restore_class_state();
    rt->store().delete_all();
    if (r.best_before >= 0) rt->store().set_int("HighScore", r.best_before);
    if (r.open_before) rt->store().set_int("passcou1", 50);
    load(
        R"({"entities": [{"name": "News", "ui": {"anchor": [0.5, 0.5], "size": [300, 40]}, "label": {"text": ""}},
             {"name": "Progress", "ui": {"anchor": [0.5, 0.5], "size": [300, 40]}, "label": {"text": ""}},
             {"name": "Result", "components": [{"class": "resultnews", "news": "@News", "progress": "@Progress",
               "best": "HighScore", "milestone": "passcou1", "goal": 50, "opens": "Asakusa by night"}]}]})");
    rt->frame(0.02);
    shared<game::scocou_state>().score = r.earnings;
    shared<game::passcou_state>().count = r.count;
    rt->frame(0.02);
    // The earnings and passengers are already final here, and in some rows beat the record, so an
    // empty label shows that the news waits for the result flag and not for the numbers.
    EXPECT_EQ(text_of("News"), "");  // nothing while the run goes on
    shared<game::resultbutton_state>().result = true;
    rt->frame(0.02);
    EXPECT_EQ(text_of("News"), r.news) << r.earnings << " " << r.count;
    EXPECT_EQ(text_of("Progress"), r.progress) << r.earnings << " " << r.count;
  }
}

}  // namespace
