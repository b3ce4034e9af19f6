// Score, elapsed-time clock, wave caption and next-letter cues.
#include <optional>

#include "letters/cues.h"
#include "letters_fixture.h"

namespace letters_test {
namespace {

using G = game::gamemanager;

// One entity for each display and no board, so the counts change only when a test sets them.
const char* counters_scene = R"({"entities": [
  {"name": "Score", "label": {"text": ""}, "components": [{"class": "score"}]},
  {"name": "Wave", "label": {"text": ""}, "components": [{"class": "textwave"}]},
  {"name": "CueText", "label": {"text": ""}, "components": [{"class": "chengetext"}]},
  {"name": "CueColor", "shape": {"form": "panel"}, "components": [{"class": "chengecolor"}]}]})";

// The clock has a scene of its own because it shares the stored "Time" value with the score, yet
// keeps the lower number where the score keeps the higher.
const char* clock_scene = R"({"entities": [
  {"name": "Clock", "label": {"text": ""}, "components": [{"class": "timer"}]}]})";

// Fixture for the displays: start() loads one of the small scenes above, tests write the shared
// state that the board would normally drive, and a frame later they read the labels, the colour,
// the clock speed and the stored best value.
class counters : public shooter {
 protected:
  void start(const char* scene, std::optional<float> stored) {
    // Written before the scene loads, so that a component reading it at its start finds it.
    // Without a value the key stays absent.
    if (stored) rt->store().set_float("Time", *stored);
    load_json("mainstage", scene);
    frames(1);
  }
  std::optional<float> stored_time() {
    // Tells a value that was never stored apart from a stored 0.
    if (!rt->store().has("Time")) return std::nullopt;
    return rt->store().get_float("Time");
  }
};

TEST_F(counters, a_run_starts_at_score_0_wave1_and_the_first_letter_in_red) {
  start(counters_scene, std::nullopt);
  EXPECT_EQ(text_of("Score"), "0");
  EXPECT_EQ(text_of("Wave"), "wave1");
  EXPECT_EQ(text_of("CueText"), "\u0627");
  const engine::rgba c = find("CueColor")->color();
  EXPECT_EQ(c.r, 1.0f);
  EXPECT_EQ(c.g, 0.0f);
  EXPECT_EQ(c.b, 0.0f);
}

TEST_F(counters, score_counts_letters_and_46_per_completed_wave) {
  start(counters_scene, std::nullopt);
  struct row {
    int kananum, kananum2;
    const char* shown;
  };
  // The score is kananum + 46 * kananum2: 28 letters in the second wave give 28 + 46 = 74.
  for (row r :
       {row{1, 0, "1"}, row{28, 0, "28"}, row{0, 1, "46"}, row{28, 1, "74"}, row{0, 2, "92"}}) {
    shared<game::gamemanager_state>().kananum = r.kananum;
    shared<game::gamemanager_state>().kananum2 = r.kananum2;
    frames(1);
    EXPECT_EQ(text_of("Score"), r.shown) << r.kananum << "/" << r.kananum2;
  }
}

TEST_F(counters, cue_glyph_and_colour_follow_the_next_letter_and_hold_at_28) {
  start(counters_scene, std::nullopt);
  struct row {
    int kananum;
    const char* glyph;
    engine::rgba color;
  };
  const engine::rgba red{1, 0, 0, 1}, blue{0, 0, 1, 1}, green{0, 1, 0, 1};
  // The order of the rows matters. 28 and -1 have no letter of their own and keep what 27 showed;
  // 46 in the same way keeps what 2 showed.
  for (row r : {row{0, "\u0627", red}, row{1, "\u0628", blue}, row{27, "\u064A", green},
                row{28, "\u064A", green}, row{-1, "\u064A", green},
                row{2, "\u062A", game::cue_colors[2]}, row{46, "\u062A", game::cue_colors[2]}}) {
    shared<game::gamemanager_state>().kananum = r.kananum;
    frames(1);
    EXPECT_EQ(text_of("CueText"), r.glyph) << r.kananum;
    const engine::rgba c = find("CueColor")->color();
    EXPECT_EQ(c.r, r.color.r) << r.kananum;
    EXPECT_EQ(c.g, r.color.g) << r.kananum;
    EXPECT_EQ(c.b, r.color.b) << r.kananum;
    EXPECT_EQ(c.a, r.color.a) << r.kananum;
  }
  // The rows above compare this colour only with the table itself, so its numbers are pinned here.
  EXPECT_EQ(game::cue_colors[2].g, 235.0f / 255.0f);
  EXPECT_EQ(game::cue_colors[2].b, 4.0f / 255.0f);
}

TEST_F(counters, wave_caption_follows_completed_waves_only_while_showing) {
  start(counters_scene, std::nullopt);
  shared<game::gamemanager_state>().kananum2 = 1;
  shared<game::gamemanager_state>().waveon = false;
  frames(1);
  // A wave has been completed, but the hidden caption keeps its old text until waveon is raised
  // again.
  EXPECT_EQ(text_of("Wave"), "wave1");
  shared<game::gamemanager_state>().waveon = true;
  frames(1);
  EXPECT_EQ(text_of("Wave"), "wave2");
}

TEST_F(counters, run_end_freezes_the_clock_and_keeps_only_a_better_score) {
  struct row {
    std::optional<float> stored;
    int kananum, kananum2;
    std::optional<float> after;
  };
  // In turn: a score of 0 with nothing stored writes nothing; 46 does not beat 50; 14 + 46 = 60
  // does; 3 + 46 = 49 leaves 49.9 as it was, fraction included.
  for (const row& r : {row{std::nullopt, 0, 0, std::nullopt}, row{50.0f, 0, 1, 50.0f},
                       row{50.0f, 14, 1, 60.0f}, row{49.9f, 3, 1, 49.9f}}) {
    // Starts over for each row, so the raised pouse and the frozen clock of the row before do not
    // carry in.
    fresh(1);
    start(counters_scene, r.stored);
    shared<game::gamemanager_state>().kananum = r.kananum;
    shared<game::gamemanager_state>().kananum2 = r.kananum2;
    frames(1);
    EXPECT_EQ(rt->speed(), 1.0f);
    shared<game::score_state>().pouse = true;  // as the board raises it at run end
    frames(2);
    EXPECT_EQ(rt->speed(), 0.0f);
    EXPECT_EQ(stored_time(), r.after) << (r.stored ? *r.stored : -1.0f);
    frames(1);  // the score still shows with the clock frozen
    EXPECT_EQ(text_of("Score"), std::to_string(r.kananum + 46 * r.kananum2));
  }
}

TEST_F(counters, a_damaged_best_score_reads_safely) {
  // Not a number, or far beyond any score: no undefined conversion, and a
  // huge one is never beaten.
  for (float damaged : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f}) {
    fresh(1);
    start(counters_scene, damaged);
    shared<game::gamemanager_state>().kananum = 3;
    shared<game::score_state>().pouse = true;
    frames(2);
    // A comparison with NaN is false, so NaN takes the same branch as -1e30: both give way to the
    // score of 3.
    if (damaged > 0) {
      // 1e30 does not fit the 32-bit score, so it is held at the largest value that does, while
      // the stored number stays untouched.
      EXPECT_EQ(shared<game::score_state>().ti, std::numeric_limits<std::int32_t>::max());
      EXPECT_EQ(stored_time(), damaged);
    } else {
      EXPECT_EQ(stored_time(), 3.0f) << damaged;
    }
  }
}

TEST_F(counters, the_clock_counts_game_seconds_and_keeps_only_a_lower_time) {
  start(clock_scene, std::nullopt);
  EXPECT_EQ(text_of("Clock"), "0");
  run(1.0);
  EXPECT_EQ(text_of("Clock"), "1");

  // Stored with its fraction, while the label cuts it to whole seconds: 120.7 shows as 120.
  shared<game::timer_state>().time = 120.7f;
  shared<game::timer_state>().pouse = true;
  frames(1);
  EXPECT_EQ(rt->speed(), 0.0f);
  EXPECT_EQ(stored_time(), 120.7f);
  EXPECT_EQ(text_of("Clock"), "120");
  frames(10);
  EXPECT_EQ(shared<game::timer_state>().time, 120.7f);  // stopped

  fresh(1);
  start(clock_scene, 30.0f);
  // 45 is worse than the stored 30, so the record stays, but the clock freezes all the same.
  shared<game::timer_state>().time = 45.0f;
  shared<game::timer_state>().pouse = true;
  frames(1);
  EXPECT_EQ(stored_time(), 30.0f);
  EXPECT_EQ(rt->speed(), 0.0f);
}

TEST_F(counters, the_clock_stands_while_the_game_clock_is_frozen) {
  start(clock_scene, std::nullopt);
  const float before = shared<game::timer_state>().time;
  rt->set_speed(0.0f);
  // Two seconds of frames at speed 0 add no game time.
  run(2.0);
  EXPECT_EQ(shared<game::timer_state>().time, before);
  EXPECT_EQ(text_of("Clock"), "0");
}

}  // namespace
}  // namespace letters_test
