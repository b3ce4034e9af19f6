// The window presenter on a real X display, drawn with software GL: the
// suite's present.software_gl gives it a virtual display of its own; run
// plainly it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/present/image_file.h"
#include "platform/present/sdl_presenter.h"
#include "present_fixture.h"

using namespace engine;

namespace {

image shot(presenter& window, const frame_view& view, const std::string& name) {
  window.draw(view);
  const auto path = (std::filesystem::path(::testing::TempDir()) / (name + ".png")).string();
  std::string error;
  EXPECT_TRUE(window.screenshot(path, error)) << error;
  image img;
  EXPECT_TRUE(read_image(path, img, error)) << error;
  return img;
}

}  // namespace

std::unique_ptr<presenter> open_window() {
  window_options options;
  options.assets_dir = assets_dir();
  options.vsync = false;
  options.log = [](const std::string&) {};
  std::string error;
  auto window = make_window_presenter(options, error);
  EXPECT_TRUE(window) << error;
  if (window) {
    input_events ev;
    window->poll(ev);
  }
  return window;
}

// An outlined label is drawn once into a texture of its own and copied from
// there; a turned label (here a whole turn) is still drawn copy by copy, so
// the two must come out alike, wherever on a pixel the label falls and
// however see-through it is.
TEST(software_gl, outlined_labels_look_as_when_drawn_copy_by_copy) {
  if (!std::getenv("ALIFTAXI_TEST_DISPLAY")) GTEST_SKIP() << "needs present.software_gl's display";
  auto window = open_window();
  ASSERT_TRUE(window);
  frame_view view;
  view.background = {0.56f, 0.82f, 0.96f, 1.0f};
  const struct {
    vec2 at;
    float alpha;
    text_align alignment;
  } cases[] = {{{640.0f, 120.0f}, 1.0f, text_align::center},
               {{400.3f, 300.7f}, 0.85f, text_align::left},
               {{900.5f, 500.25f}, 1.0f, text_align::right}};
  for (const auto& c : cases) {
    draw_item label;
    label.kind = draw_item::what::label;
    label.canvas = true;
    label.center = c.at;
    label.size = {440, 60};
    label.text = "Earnings:-3660yen";
    label.text_size = 40;
    label.color = {1, 1, 1, c.alpha};
    label.outline = {0, 0, 0, 1};
    label.alignment = c.alignment;
    view.items.push_back(label);
  }
  const image once = shot(*window, view, "software_gl_once");
  ASSERT_GT(counts_of(*window).texture_pixels, 0u);
  for (draw_item& item : view.items) item.rotation = 360.0f;
  const image copies = shot(*window, view, "software_gl_copies");
  ASSERT_EQ(once.width, copies.width);
  ASSERT_EQ(once.height, copies.height);
  int drawn = 0, off = 0;
  for (std::size_t i = 0; i < once.argb.size(); ++i) {
    const std::uint32_t a = once.argb[i], b = copies.argb[i];
    if (b != copies.argb[0]) ++drawn;
    for (int shift : {0, 8, 16})
      if (std::abs(int(a >> shift & 255) - int(b >> shift & 255)) > 8) {
        ++off;
        break;
      }
  }
  EXPECT_GT(drawn, 3000) << "the labels were drawn";
  EXPECT_LT(off, drawn / 100) << "pixels that differ by more than 8 levels";
}

// One picture drawn turned (smoothed) and upright (texel for texel) in one
// frame, where draws are queued and carried out together: the turned one
// looks as when it is drawn alone.
TEST(software_gl, a_picture_turned_and_upright_in_one_frame_keeps_each_sampling) {
  if (!std::getenv("ALIFTAXI_TEST_DISPLAY")) GTEST_SKIP() << "needs present.software_gl's display";
  auto window = open_window();
  ASSERT_TRUE(window);
  draw_item turned;
  turned.kind = draw_item::what::sprite;
  turned.canvas = true;
  turned.center = {300, 360};
  turned.size = {200, 200};
  turned.art = "sandbox_star";
  turned.rotation = 30.0f;
  draw_item upright = turned;
  upright.center = {900, 360};
  upright.rotation = 0.0f;
  frame_view view;
  view.items = {turned};
  const image alone = shot(*window, view, "software_gl_alone");
  view.items = {turned, upright};
  const image both = shot(*window, view, "software_gl_both");
  ASSERT_EQ(alone.argb.size(), both.argb.size());
  int off = 0;
  for (int y = 200; y < 520; ++y)
    for (int x = 140; x < 460; ++x)
      for (int shift : {0, 8, 16})
        if (std::abs(int(alone.at(x, y) >> shift & 255) - int(both.at(x, y) >> shift & 255)) > 8) {
          ++off;
          break;
        }
  EXPECT_EQ(off, 0);
}
