// Mentality: precedence, clamping, panels, halting the run, and the pause,
// continue and refill controls around it.
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

// The counter starts at 3, low enough for one robber to empty it. The two buttons are children of
// the pause panel, while the component that shows the panel sits on a separate entity, "pauser",
// so it is not hidden along with it.
const char* mentality_scene = R"({
  "entities": [
    {"name": "cry", "shown": false, "ui": {"size": [100, 100]}},
    {"name": "smile", "shown": false, "ui": {"size": [100, 100]}},
    {"name": "pause", "shown": false, "ui": {"size": [400, 300]},
     "children": [
       {"name": "conti", "ui": {"size": [220, 70]},
        "button": {"op": "unpouse.unpou"}, "components": [{"class": "unpouse", "contiUI": "@pause/conti"}]},
       {"name": "refill", "ui": {"size": [220, 70]},
        "button": {"op": "mentalup.menup"}, "components": [{"class": "mentalup"}]}]},
    {"name": "pauser", "components": [{"class": "pouseui", "pouseUI": "@pause"}]},
    {"name": "mind", "ui": {"size": [300, 60]}, "label": {"text": ""},
     "components": [{"class": "mencou", "count": 3, "cryUI": "@cry", "smileUI": "@smile"}]}
  ]})";

class mentality : public stage {
 protected:
  void SetUp() override {
    stage::SetUp();
    load(mentality_scene);
    // One frame lets the components start before a test writes to the shared counter or raises a
    // flag.
    frames(1);
  }
  // Reads the counter itself and not the label, which shows it rounded down.
  float mind() const { return shared<game::mencou_state>().mencount; }
};

TEST_F(mentality, robber_at_three_halts_the_run_in_the_same_step) {
  game::touch_flag(*rt, game::robtouch::index) = true;
  frames(1);
  EXPECT_EQ(mind(), 0);
  EXPECT_EQ(text_of("mind"), "Mentality:0");
  EXPECT_TRUE(shown("cry"));
  EXPECT_TRUE(shared<game::mencou_state>().pouse);
  EXPECT_EQ(rt->speed(), 0);
  // At normal speed 100 frames are two seconds, longer than the crying panel stays up. It remains
  // because its time is game time, which stands still at speed 0.
  frames(100);  // frozen: the crying panel stays up
  EXPECT_TRUE(shown("cry"));
  EXPECT_TRUE(shown("pause"));
}

// When several flags are up in one step a single change is applied, not their sum. Police with a
// foreigner gives 5 - 2 = 3 rather than 4, and drunk with gangster gives 5 - 1 = 4 rather than 3.
TEST_F(mentality, precedence_and_clamp) {
  // Each case: start, flags raised before one step, expected mentality,
  // whether the crying / smiling panel shows.
  struct row {
    float start;
    std::vector<std::size_t> flags;
    float want;
    bool cry, smile;
  };
  const std::vector<row> rows = {
      {10, {5}, 10, false, true},      // rich at the top: stays 10, still smiles
      {5, {1, 4}, 3, true, false},     // police and foreigner: -2 only
      {5, {2, 3}, 4, true, false},     // drunk and gangster: one -1
      {5, {4, 5}, 6, false, true},     // foreigner and rich: one +1
      {1.5f, {}, 1.5f, false, false},  // nothing: unchanged
  };
  for (const row& r : rows) {
    // Each case loads the scene afresh so that both panels start hidden and a panel left up by the
    // case before cannot satisfy the check.
    load(mentality_scene);
    frames(1);
    shared<game::mencou_state>().mencount = r.start;
    for (std::size_t k : r.flags) game::touch_flag(*rt, k) = true;
    frames(1);
    EXPECT_EQ(mind(), r.want) << r.start;
    EXPECT_EQ(shown("cry"), r.cry) << r.start;
    EXPECT_EQ(shown("smile"), r.smile) << r.start;
    // The step lowers the flags that lost out as well as the one that counted. A foreigner flag
    // left up beside the police would otherwise add its point on the next frame.
    for (std::size_t k = 0; k < game::touch_table.size(); ++k)
      EXPECT_FALSE(game::touch_flag(*rt, k));
  }
  // The last case leaves the counter at 1.5, so the label's 1 comes from rounding down while the
  // value keeps its fraction.
  EXPECT_EQ(text_of("mind"), "Mentality:1");  // floored
}

TEST_F(mentality, crying_panel_goes_down_one_second_after_the_first_drop) {
  shared<game::mencou_state>().mencount = 8;
  game::touch_flag(*rt, game::dranktouch::index) = true;
  frames(1);
  frames(29);  // 0.6 s later, a second drop
  game::touch_flag(*rt, game::yakuzatouch::index) = true;
  frames(1);
  EXPECT_EQ(mind(), 6);
  frames(17);  // 0.96 s after the first
  EXPECT_TRUE(shown("cry"));
  // That makes about 1.02 seconds since the first drop but only about 0.42 since the second, so a
  // further drop does not restart the panel's second.
  frames(4);
  EXPECT_FALSE(shown("cry"));
}

TEST_F(mentality, free_continue_resumes_once_and_hides_its_panel) {
  game::touch_flag(*rt, game::robtouch::index) = true;
  frames(2);
  ASSERT_TRUE(shown("pause"));
  ASSERT_TRUE(rt->press(named("conti")));
  // The counter is back at 3 as soon as the press returns, with no frame between. The clock and
  // the panel are checked only after the next frames.
  EXPECT_EQ(mind(), 3);
  frames(2);
  EXPECT_FALSE(shared<game::mencou_state>().pouse);
  EXPECT_EQ(rt->speed(), 1);
  EXPECT_FALSE(shown("pause"));
  // The button's own flag is asked because its parent panel is hidden by now as well, which would
  // hide the difference.
  EXPECT_FALSE(named("conti").shown_self());  // used up for this run
}

TEST_F(mentality, paid_refill_needs_a_token) {
  // A single token, so the first refill succeeds and the second finds the store at 0.
  rt->store().set_int("playtoken", 1);
  game::touch_flag(*rt, game::robtouch::index) = true;
  frames(2);
  ASSERT_TRUE(rt->press(named("refill")));
  EXPECT_EQ(rt->store().get_int("playtoken"), 0);
  frames(2);
  EXPECT_EQ(rt->speed(), 1);
  game::touch_flag(*rt, game::robtouch::index) = true;
  frames(2);
  // The result of this press is not checked; what matters is its effect. The tokens stay at 0
  // instead of going to -1, the counter stays at 0 and the clock stays stopped.
  rt->press(named("refill"));
  EXPECT_EQ(rt->store().get_int("playtoken"), 0);
  EXPECT_EQ(mind(), 0);
  EXPECT_EQ(rt->speed(), 0);
}

TEST_F(mentality, an_ended_run_leaves_the_clock_alone) {
  // Mentality is above zero while the clock stands still, the state in which a counter that keeps
  // the clock running would start it again. The raised result must prevent that.
  shared<game::mencou_state>().mencount = 5;
  rt->set_speed(0);
  shared<game::resultbutton_state>().result = true;  // as the dead zone leaves it
  frames(3);
  EXPECT_EQ(rt->speed(), 0);
  EXPECT_FALSE(shared<game::mencou_state>().pouse);
  // After the end of the run even a robber does not raise the halt flag, which would otherwise
  // bring up the pause panel over the result.
  game::touch_flag(*rt, game::robtouch::index) = true;
  frames(1);
  EXPECT_FALSE(shared<game::mencou_state>().pouse);
}

TEST_F(stage, final_stage_counter_starts_at_two_with_its_own_label) {
  load(R"({"entities": [{"name": "mind", "ui": {"size": [300, 60]}, "label": {"text": ""},
                         "components": [{"class": "oldtaximen"}]}]})",
       "twael");
  // A value the final stage would never give by itself: if its counter wrote to the district
  // state, the 7 would change.
  shared<game::mencou_state>().mencount = 7;
  frames(1);
  EXPECT_EQ(shared<game::oldtaximen_state>().mencount, 2);
  EXPECT_EQ(text_of("mind"), "メンタル:2");
  // Police take 2 here too, so the starting 2 falls to exactly 0 and the run halts through this
  // class's own flag.
  game::touch_flag(*rt, game::politouch::index) = true;
  frames(1);
  EXPECT_EQ(shared<game::oldtaximen_state>().mencount, 0);
  EXPECT_TRUE(shared<game::oldtaximen_state>().pouse);
  EXPECT_FALSE(shared<game::mencou_state>().pouse);
  EXPECT_EQ(shared<game::mencou_state>().mencount, 7);  // the district counter is untouched
  EXPECT_EQ(rt->speed(), 0);
}

}  // namespace
