// Offscreen frames written as PNG and read back, with no display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "platform/present/image_file.h"
#include "platform/present/null_presenter.h"
#include "platform/present/sdl_presenter.h"
#include "present_fixture.h"

using namespace engine;

namespace {

struct rgb {
  int r, g, b;
};
// Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte is dropped, so alpha
// plays no part in any comparison.
rgb unpack(std::uint32_t p) { return {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)}; }
// Each channel may differ by up to tol, inclusive, which leaves room for rounding in blending and
// scaling.
bool near(rgb a, rgb b, int tol = 3) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Centre and size are in pixels of the 1280x720 canvas, y down, so the camera does not move these
// items. Fields not set here keep their defaults.
draw_item canvas_item(draw_item::what kind, vec2 center, vec2 size) {
  draw_item d;
  d.kind = kind;
  d.canvas = true;
  d.center = center;
  d.size = size;
  return d;
}

// The box is 400x80 around the centre. Text at {320, 120} therefore covers x 120 to 520 and y 80
// to 160, which is the area the label test counts ink in.
draw_item text_at(const std::string& text, vec2 center, float size = 48) {
  draw_item d = canvas_item(draw_item::what::label, center, {400, 80});
  d.text = text;
  d.text_size = size;
  return d;
}

class offscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    presenter_ = make_offscreen_presenter(
        assets_dir(), error, [this](const std::string& line) { log_.push_back(line); });
    ASSERT_TRUE(presenter_) << error;
    view_.background = {0.1f, 0.2f, 0.3f, 1.0f};
  }

  image shot() {
    presenter_->draw(view_);
    // One file per test: ctest runs tests in parallel processes.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      (std::string("present_") + test->name() + ".png");
    std::string error;
    EXPECT_TRUE(presenter_->screenshot(path.string(), error)) << error;
    image img;
    EXPECT_TRUE(read_image(path.string(), img, error)) << error;
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    if (img.width != 1280 || img.height != 720)
      img = {1280, 720, std::vector<std::uint32_t>(1280 * 720)};
    return img;
  }

  // Pixels of the box that are not the background colour.
  int changed(const image& img, int x0, int y0, int x1, int y1) const {
    // The box is half open: x1 and y1 are not counted, so 1280 and 720 are valid ends.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (!near(unpack(img.at(x, y)), background)) ++n;
    return n;
  }

  // The view_.background colour in bytes: 0.1 * 255 = 25.5 gives 26, 0.2 gives 51 and 0.3 gives
  // 77. Change the two together.
  const rgb background{26, 51, 77};
  std::unique_ptr<presenter> presenter_;
  frame_view view_;
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(offscreen, labels_in_every_script_draw_on_the_full_canvas) {
  view_.items = {text_at("Token:10", {320, 120}), text_at("ا ب ت", {320, 360}),
                 text_at("メンタル:3", {960, 360}), text_at("Next: ب", {960, 600})};
  image img = shot();
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  EXPECT_TRUE(near(unpack(img.at(5, 5)), background));
  EXPECT_GT(changed(img, 120, 80, 520, 160), 200) << "Latin";
  EXPECT_GT(changed(img, 120, 320, 520, 400), 200) << "Arabic";
  EXPECT_GT(changed(img, 760, 320, 1160, 400), 200) << "Japanese";
  // Both runs of a mixed label draw: ink on each side of its centre.
  EXPECT_GT(changed(img, 760, 560, 960, 640), 100) << "mixed, Latin side";
  EXPECT_GT(changed(img, 960, 560, 1160, 640), 20) << "mixed, Arabic side";
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(offscreen, world_items_follow_the_camera_with_y_up_and_colours_clamped) {
  view_.camera = {{0, 0}, 5};  // 72 canvas px per unit
  draw_item box;
  box.kind = draw_item::what::shape;
  box.center = {2, 2};
  box.size = {1, 1};
  box.color = {2.0f, -1.0f, 0.5f, 1.0f};  // kept as set, drawn clamped
  draw_item text;                         // half a unit high: 36 px, centred below the origin
  text.kind = draw_item::what::label;
  text.center = {0, -2};
  text.text = "HH";
  text.text_size = 0.5f;
  view_.items = {box, text};
  image img = shot();
  EXPECT_GT(changed(img, 600, 486, 680, 522), 100) << "world label";
  EXPECT_EQ(changed(img, 600, 440, 680, 480) + changed(img, 600, 530, 680, 570), 0) << "too tall";
  EXPECT_TRUE(near(unpack(img.at(784, 216)), {255, 0, 128}));
  EXPECT_TRUE(near(unpack(img.at(784, 504)), background));       // not mirrored
  EXPECT_TRUE(near(unpack(img.at(784 + 40, 216)), background));  // half a unit is 36 px
}

TEST_F(offscreen, sprites_are_rasterised_from_svg_and_tinted) {
  auto star = canvas_item(draw_item::what::sprite, {300, 360}, {200, 200});
  star.art = "sandbox_star";
  auto tinted = star;
  tinted.center = {900, 360};
  tinted.color = {0.3f, 0.9f, 1.4f, 1.0f};
  view_.items = {star, tinted};
  image img = shot();
  EXPECT_TRUE(near(unpack(img.at(300, 340)), {255, 255, 255}, 30));
  // The tint multiplies the white seen in the untinted star: 0.3 * 255 is about 77, 0.9 * 255
  // about 230, and 1.4 is held at 255.
  EXPECT_TRUE(near(unpack(img.at(900, 340)), {77, 230, 255}, 30));
  EXPECT_GT(changed(img, 200, 260, 400, 460), 5000);
}

// Items are left out only when no part of them can reach the canvas.
TEST_F(offscreen, items_partly_on_the_canvas_draw_their_part) {
  // Spans x -140 to 60, so the pixel read at x 30 is inside although the centre is off the canvas.
  auto left = canvas_item(draw_item::what::shape, {-40, 100}, {200, 100});  // 60 px inside
  left.color = {1, 0, 0, 1};
  // Unturned it would span y 780 to 820, wholly below the canvas. Turned by 90 degrees it spans y
  // 600 to 1000, so culling has to take rotation into account.
  auto bar = canvas_item(draw_item::what::shape, {640, 800}, {400, 40});  // centre below, turned up
  bar.rotation = 90.0f;
  bar.color = {0, 1, 0, 1};
  auto star = canvas_item(draw_item::what::sprite, {1330, 360}, {200, 200});  // 50 px past the edge
  star.art = "sandbox_star";
  auto text = text_at("HHHHHHHH", {1300, 600});  // left-aligned: starts 100 px inside
  text.alignment = text_align::left;
  // Spans x -400 to -200, so nothing of it can show. The last check looks for stray pixels along
  // the left edge.
  auto gone = canvas_item(draw_item::what::shape, {-300, 360}, {200, 200});
  gone.color = {0, 0, 1, 1};
  view_.items = {left, bar, star, text, gone};
  image img = shot();
  EXPECT_TRUE(near(unpack(img.at(30, 100)), {255, 0, 0}));
  EXPECT_TRUE(near(unpack(img.at(640, 680)), {0, 255, 0}));
  EXPECT_GT(changed(img, 1230, 260, 1280, 460), 200) << "sprite";
  EXPECT_GT(changed(img, 1100, 560, 1280, 640), 100) << "label";
  EXPECT_EQ(changed(img, 0, 200, 100, 520), 0);
}

// A fully opaque picture covers what is under it at full strength and still
// lets it through when faded.
TEST_F(offscreen, opaque_art_covers_and_fades) {
  auto backdrop = canvas_item(draw_item::what::sprite, {640, 360}, {1280, 720});
  backdrop.art = "letters_bg";
  view_.items = {backdrop};
  EXPECT_TRUE(near(unpack(shot().at(5, 5)), {20, 33, 61}));
  // At half alpha the picture and the background are averaged: (20 + 26) / 2 = 23, (33 + 51) / 2 =
  // 42, (61 + 77) / 2 = 69.
  view_.items[0].color.a = 0.5f;
  EXPECT_TRUE(near(unpack(shot().at(5, 5)), {23, 42, 69}));
}

// A picture with a clear margin (the backdrop's empty sky) is kept without
// it and copied in opaque and blended pieces: upright, turned a full turn,
// and mirrored both ways and turned half a turn (the same picture), it lands
// on the same pixels.
TEST_F(offscreen, pictures_with_clear_margins_land_where_the_whole_would) {
  auto city = canvas_item(draw_item::what::sprite, {600, 380}, {1024, 576});
  city.art = "taxi_bg_kabukityou";
  view_.items = {city};
  const image upright = shot();
  ASSERT_GT(changed(upright, 88, 92, 1112, 668), 100000);
  ASSERT_EQ(changed(upright, 88, 92, 1112, 150), 0) << "the sky is clear";
  auto full_turn = city;
  full_turn.rotation = 360.0f;
  auto mirrored = city;
  mirrored.size = {-1024, -576};
  mirrored.rotation = 180.0f;
  for (const draw_item& other : {full_turn, mirrored}) {
    view_.items = {other};
    const image img = shot();
    int off = 0;
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x)
        if (!near(unpack(img.at(x, y)), unpack(upright.at(x, y)), 40)) ++off;
    EXPECT_LT(off, 1280 * 720 / 200) << "rotation " << other.rotation;
  }
}

// A see-through rounded panel is blended once everywhere inside it, across
// its straight middle, its sides and its corners, and its corners are round.
TEST_F(offscreen, see_through_panels_blend_once_everywhere) {
  // The fractional centre puts the edges between pixels, at x 290.3 to 990.3 and y 130.1 to 591.1.
  // The scan below starts and ends a little inside them, clear of partly covered pixels.
  auto panel = canvas_item(draw_item::what::shape, {640.3f, 360.6f}, {700, 461});
  panel.form = shape_form::panel;
  panel.corner = 40;
  panel.color = {1, 1, 1, 0.5f};
  view_.items = {panel};
  const image img = shot();
  const rgb inside = unpack(img.at(640, 360));
  EXPECT_TRUE(near(inside, {141, 153, 166}));  // half white over the background
  int differing = 0;
  for (int y = 132; y < 590; ++y)
    for (int x = 292; x < 988; ++x) {
      // The 40 px corners reach to about x 330 and 950 and y 170 and 550. Those squares are left
      // out because their outer parts show the background.
      const bool in_corner = (x < 330 || x > 950) && (y < 170 || y > 550);
      // A tolerance of 1 is enough to catch an overlap: a second blend would lift red from 141 to
      // about 198.
      if (!in_corner && !near(unpack(img.at(x, y)), inside, 1)) ++differing;
    }
  EXPECT_EQ(differing, 0) << "seams or double blending";
  // This pixel is about 48 px from the centre of the corner's arc, beyond its 40 px radius, but
  // within the square corner an unrounded panel would have.
  EXPECT_TRUE(near(unpack(img.at(296, 136)), background)) << "corner not rounded";
  EXPECT_TRUE(near(unpack(img.at(305, 175)), inside)) << "corner fan";
  EXPECT_TRUE(near(unpack(img.at(984, 585)), background));
}

TEST_F(offscreen, sliders_fill_their_fraction_and_layers_draw_in_the_given_order) {
  auto slider = canvas_item(draw_item::what::slider, {640, 200}, {400, 40});
  slider.color = {0, 1, 0, 1};
  // The track runs from x 440 to 840, so a quarter of it ends at x 540. The pixels read at 460 and
  // 700 lie on either side of that.
  slider.fraction = 0.25f;
  auto under = canvas_item(draw_item::what::shape, {640, 500}, {200, 200});
  under.color = {1, 0, 0, 1};
  auto over = canvas_item(draw_item::what::shape, {640, 500}, {100, 100});
  over.color = {0, 0, 1, 1};
  // Later items cover earlier ones. At {640, 500} both squares overlap and blue wins; at {560,
  // 500} only the red one reaches, as the blue starts at x 590.
  view_.items = {slider, under, over};
  image img = shot();
  EXPECT_TRUE(near(unpack(img.at(460, 200)), {0, 255, 0}));   // within the first quarter
  EXPECT_FALSE(near(unpack(img.at(700, 200)), {0, 255, 0}));  // the empty track
  EXPECT_TRUE(near(unpack(img.at(640, 500)), {0, 0, 255}));
  EXPECT_TRUE(near(unpack(img.at(560, 500)), {255, 0, 0}));
}

TEST_F(offscreen, missing_or_path_like_art_is_named_once_and_the_fps_overlay_draws) {
  auto ghost = canvas_item(draw_item::what::sprite, {640, 360}, {100, 100});
  ghost.art = "no_such_art";
  auto escape = ghost;  // a real picture, but reached through a path
  escape.art = "../art/sandbox_star";
  view_.items = {ghost, ghost, escape};
  view_.overlay = "frame 16.7 ms";
  image img = shot();
  shot();  // a second frame does not log them again
  // Must be fatal, because the next lines index both entries.
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_NE(log_[0].find("no_such_art.svg"), std::string::npos) << log_[0];
  EXPECT_NE(log_[1].find("not an art name"), std::string::npos) << log_[1];
  EXPECT_TRUE(near(unpack(img.at(640, 360)), background));
  EXPECT_GT(changed(img, 10, 5, 210, 35), 100);
}

TEST(offscreen_errors, screenshot_to_a_bad_path_reports_it) {
  std::string error;
  auto p = make_offscreen_presenter(assets_dir(), error);
  ASSERT_TRUE(p) << error;
  // Draws first, so that the bad path is what makes the screenshot fail.
  p->draw(frame_view{});
  EXPECT_FALSE(p->screenshot("/no/such/dir/shot.png", error));
  EXPECT_NE(error.find("/no/such/dir/shot.png"), std::string::npos) << error;
  EXPECT_FALSE(make_null_presenter()->screenshot("x.png", error));
}

// Puts 36 odd items, nine for each of four kinds, into one frame. Passing means that the frame
// completes and an ordinary item after them still draws correctly.
TEST_F(offscreen, numbers_the_game_may_set_never_break_a_frame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto marker = canvas_item(draw_item::what::shape, {100, 100}, {40, 40});
  marker.color = {1, 1, 0, 1};
  std::vector<draw_item> odd;
  for (auto kind : {draw_item::what::sprite, draw_item::what::shape, draw_item::what::label,
                    draw_item::what::slider}) {
    auto base = canvas_item(kind, {640, 360}, {200, 100});
    base.art = "sandbox_star";
    base.text = "Token:1";
    for (vec2 c : {vec2{nan, 0}, vec2{0, inf}, vec2{1e30f, 1e30f}}) {
      auto d = base;
      d.center = c;
      odd.push_back(d);
    }
    for (vec2 s : {vec2{nan, 10}, vec2{inf, inf}, vec2{1e30f, 1e30f}, vec2{-50, -50}, vec2{0, 0}}) {
      auto d = base;
      d.size = s;
      odd.push_back(d);
    }
    auto d = base;
    d.rotation = nan;
    d.corner = nan;
    d.text_size = nan;
    d.fraction = inf;
    odd.push_back(d);
  }
  // Goes last, so that nothing drawn for an odd item can cover it and it shows only if the
  // presenter got through all the others.
  odd.push_back(marker);
  view_.items = odd;
  // World scale is 360 / half_height, so zero gives no finite scale.
  view_.camera.half_height = 0.0f;
  image img = shot();
  EXPECT_TRUE(near(unpack(img.at(100, 100)), {255, 255, 0}));
}

TEST_F(offscreen, labels_and_sprites_are_made_once_and_dropped_when_unused) {
  auto label = text_at("Token:1", {320, 120});
  auto star = canvas_item(draw_item::what::sprite, {900, 360}, {100, 100});
  star.art = "sandbox_star";
  view_.items = {label, star};
  for (int i = 0; i < 10; ++i) presenter_->draw(view_);
  auto n = counts_of(*presenter_);
  EXPECT_EQ(n.labels_made, 1u);
  EXPECT_EQ(n.sprites_made, 1u);

  // A new text, colour or size is a new texture; a new tint or place is not.
  struct step {
    const char* what;
    void (*change)(draw_item& label, draw_item& star);
    int labels, sprites;
  };
  const step steps[] = {
      {"text", [](draw_item& l, draw_item&) { l.text = "Token:2"; }, 1, 0},
      {"colour",
       [](draw_item& l, draw_item&) {
         l.color = {1, 0, 0, 1};
       },
       1, 0},
      {"text size", [](draw_item& l, draw_item&) { l.text_size = 20; }, 1, 0},
      {"alpha and place",
       [](draw_item& l, draw_item& s) {
         l.color.a = 0.5f;
         l.center.x += 50;
         s.center.y += 20;
       },
       0, 0},
      {"tint",
       [](draw_item&, draw_item& s) {
         s.color = {1, 0, 0, 1};
       },
       0, 0},
      {"sprite size",
       [](draw_item&, draw_item& s) {
         s.size = {150, 150};
       },
       0, 1},
  };
  for (const step& st : steps) {
    st.change(view_.items[0], view_.items[1]);
    const auto before = counts_of(*presenter_);
    presenter_->draw(view_);
    presenter_->draw(view_);
    const auto after = counts_of(*presenter_);
    EXPECT_EQ(after.labels_made - before.labels_made, static_cast<std::uint64_t>(st.labels))
        << st.what;
    EXPECT_EQ(after.sprites_made - before.sprites_made, static_cast<std::uint64_t>(st.sprites))
        << st.what;
  }
  // Entries not drawn for a few seconds go; the ones in use stay.
  EXPECT_GT(counts_of(*presenter_).labels_cached, 1u);
  for (int i = 0; i < 400; ++i) presenter_->draw(view_);
  n = counts_of(*presenter_);
  EXPECT_EQ(n.labels_cached, 1u);
  EXPECT_EQ(n.sprites_cached, 1u);
  EXPECT_EQ(counts_of(*make_null_presenter()).labels_made, 0u);

  // A picture resized every frame keeps a bounded cache.
  for (int i = 0; i < 300; ++i) {
    view_.items[1].size = {20.0f + i, 20.0f + i};
    presenter_->draw(view_);
  }
  EXPECT_LE(counts_of(*presenter_).sprites_cached, 128u);
}
