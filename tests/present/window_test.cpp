// The window presenter on SDL's dummy video driver: no display needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "kit/environment.h"
#include "platform/present/image_file.h"
#include "platform/present/sdl_presenter.h"
#include "present_fixture.h"

using namespace engine;

TEST(window, draws_letterboxed_and_reads_back_what_it_shows) {
  // Kept in an optional so the override can end as soon as the presenter is made, before the test
  // itself does.
  std::optional<test_kit::scoped_env> driver(std::in_place, "SDL_VIDEODRIVER", "dummy");
  window_options options;
  options.assets_dir = assets_dir();
  options.width = 1000;  // square: bars above and below the canvas
  options.height = 1000;
  std::vector<std::string> log;
  options.log = [&](const std::string& l) { log.push_back(l); };
  std::string error;
  auto window = make_window_presenter(options, error);
  driver.reset();
  if (!window) GTEST_SKIP() << "no dummy video driver: " << error;
  EXPECT_TRUE(window->has_window());

  const auto path = (std::filesystem::path(::testing::TempDir()) / "present_window.png").string();
  // Must come before the first draw: a screenshot needs a drawn frame and otherwise reports
  // failure.
  EXPECT_FALSE(window->screenshot(path, error)) << "nothing drawn yet";

  input_events ev;
  window->poll(ev);
  EXPECT_FALSE(ev.quit);
  frame_view view;
  view.background = {1, 1, 1, 1};
  draw_item label;
  label.kind = draw_item::what::label;
  label.canvas = true;
  label.center = {640, 360};
  label.size = {400, 100};
  label.text = "メンタル:3";
  label.text_size = 64;
  label.color = {0, 0, 0, 1};
  view.items = {label};
  window->draw(view);
  ASSERT_TRUE(window->screenshot(path, error)) << error;
  image img;
  ASSERT_TRUE(read_image(path, img, error)) << error;
  ASSERT_EQ(img.width, 1000);
  ASSERT_EQ(img.height, 1000);
  // The label's centre, 640, 360, lands mid-window, so the canvas is 1280 by 720. Scaled by 1000 /
  // 1280 it is 562.5 high, leaving bars of 218.75: row 100 is in the bar, row 240 on the canvas.
  // The mask drops alpha.
  EXPECT_EQ(img.at(500, 100) & 0xFFFFFF, 0u) << "bar above the canvas";
  EXPECT_EQ(img.at(5, 240) & 0xFFFFFF, 0xFFFFFFu) << "canvas background";
  int ink = 0;
  // Counts the pixels that are not pure white along the row through the label's centre.
  for (int x = 350; x < 650; ++x) ink += (img.at(x, 500) & 0xFFFFFF) != 0xFFFFFFu;
  EXPECT_GT(ink, 10) << "the label across the middle";
  // The message is evaluated only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(log.empty()) << log.front();
}
