#include <gtest/gtest.h>

#include "platform/present/viewport.h"
#include "platform/present/writing_systems.h"

using engine::script;

TEST(letterbox, canvas_keeps_16_9_centred_in_any_output) {
  struct row {
    float w, h, scale, x, y;
  };
  const row rows[] = {
      {1280, 720, 1.0f, 0, 0},
      {2560, 1440, 2.0f, 0, 0},            // high-DPI drawable
      {1000, 1000, 0.78125f, 0, 218.75f},  // bars above and below
      {1920, 720, 1.0f, 320, 0},           // bars left and right
      {0, 0, 1.0f, 0, 0},                  // minimised: no division by zero
  };
  for (const row& r : rows) {
    auto box = engine::fit_canvas(r.w, r.h);
    EXPECT_FLOAT_EQ(box.scale, r.scale) << r.w << "x" << r.h;
    EXPECT_FLOAT_EQ(box.x, r.x) << r.w << "x" << r.h;
    EXPECT_FLOAT_EQ(box.y, r.y) << r.w << "x" << r.h;
  }
  // A click on a bar lands outside the canvas; one inside maps back exactly.
  auto box = engine::fit_canvas(1000, 1000);
  EXPECT_LT(box.to_canvas({500, 100}).y, 0.0f);
  auto p = box.to_canvas(box.to_output({1000, 600}));
  EXPECT_FLOAT_EQ(p.x, 1000);
  EXPECT_FLOAT_EQ(p.y, 600);
}

TEST(window, largest_16_9_within_85_percent_of_the_usable_area) {
  struct row {
    int usable_w, usable_h, width, height;
  };
  const row rows[] = {
      {1920, 1040, 1280, 720},  // room to spare: the design size
      {1366, 728, 1088, 612},   // a small laptop: height decides
      {1024, 600, 864, 486},    // width decides
      {3840, 2160, 1280, 720},  // never larger than asked
      {2560, 800, 1200, 675},   // a wide, short display
      {100, 50, 160, 90},       // a tiny one: the smallest window
  };
  for (const row& r : rows) {
    const auto size = engine::fit_window(r.usable_w, r.usable_h, 1280, 720);
    EXPECT_EQ(size.width, r.width) << r.usable_w << "x" << r.usable_h;
    EXPECT_EQ(size.height, r.height) << r.usable_w << "x" << r.usable_h;
    EXPECT_EQ(size.width * 9, size.height * 16);
  }
}

TEST(camera, world_y_runs_up_and_half_height_fills_the_canvas) {
  engine::camera cam{{10, -2}, 5};
  auto centre = engine::world_to_canvas(cam, {10, -2});
  EXPECT_FLOAT_EQ(centre.x, 640);
  EXPECT_FLOAT_EQ(centre.y, 360);
  auto top_right = engine::world_to_canvas(cam, {10 + 5 * 16.0f / 9.0f, 3});
  EXPECT_FLOAT_EQ(top_right.x, 1280);
  EXPECT_NEAR(top_right.y, 0, 1e-4);
}

TEST(scripts, labels_split_into_runs_each_font_can_draw) {
  struct row {
    const char* text;
    std::vector<engine::text_run> runs;
  };
  const row rows[] = {
      {"Token:10", {{script::latin, "Token:10"}}},
      {"ا ب ت", {{script::arabic, "ا ب ت"}}},
      // The Japanese font has Latin glyphs, so the whole label is one run.
      {"メンタル:3", {{script::japanese, "メンタル:3"}}},
      {"漢字 and ascii", {{script::japanese, "漢字 and ascii"}}},
      // Spaces between scripts stay off the edges of the Arabic run.
      {"Next: ب", {{script::latin, "Next: "}, {script::arabic, "ب"}}},
      {"ب 12", {{script::arabic, "ب"}, {script::latin, " 12"}}},
      {" ب ", {{script::latin, " "}, {script::arabic, "ب"}, {script::latin, " "}}},
      {"メ ب", {{script::japanese, "メ "}, {script::arabic, "ب"}}},
      // A zero-width non-joiner inside a Persian word stays in its run
      // (it shapes the letters beside it); outside Arabic it is no letter of it.
      {"می\u200cخواهم", {{script::arabic, "می\u200cخواهم"}}},
      {"a\u200cب", {{script::latin, "a\u200c"}, {script::arabic, "ب"}}},
      {"", {}},
  };
  for (const row& r : rows) {
    auto runs = engine::split_runs(r.text);
    ASSERT_EQ(runs.size(), r.runs.size()) << r.text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].kind, r.runs[i].kind) << r.text << " run " << i;
      EXPECT_EQ(runs[i].text, r.runs[i].text) << r.text << " run " << i;
    }
  }
}

TEST(scripts, arabic_letters_in_a_sentence_of_another_script_are_set_larger) {
  struct row {
    const char* text;
    float arabic;  // the scale of its Arabic runs
  };
  const row rows[] = {
      {"Shoot the letters in alphabetical order, from ا to ي.", 4.0f / 3.0f},
      {"メンタル ب", 4.0f / 3.0f},
      {"ا ب ت", 1.0f},  // Arabic alone keeps its size
      {"ب 12", 1.0f},   // beside figures only
      {" ب .", 1.0f},
  };
  for (const row& r : rows) {
    const auto runs = engine::split_runs(r.text);
    for (const auto& run : runs)
      EXPECT_FLOAT_EQ(engine::run_scale(runs, run), run.kind == script::arabic ? r.arabic : 1.0f)
          << r.text;
  }
}

TEST(scripts, broken_utf8_is_kept_and_never_read_past_the_end) {
  for (std::string bad : {std::string("\xD8"), std::string("ab\xE3\x83"), std::string("\xFF\xFE x"),
                          std::string("\xD8\x41")}) {
    std::string joined;
    for (auto& run : engine::split_runs(bad)) joined += run.text;
    EXPECT_EQ(joined, bad);
  }
}
