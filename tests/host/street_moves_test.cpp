// Every district, by day and by night, and the final stage: two frames half a
// second apart differ in the road band and in the skyline band, so the taxi
// is seen to drive. Only the world is drawn (no panels or captions), and the
// bands leave out where passengers stand, so what differs there is the street.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game_classes.h"
#include "platform/present/image_file.h"
#include "platform/present/sdl_presenter.h"
#include "platform/runtime/runtime.h"

namespace engine {
namespace {

std::string assets() {
  const char* a = std::getenv("ALIFTAXI_ASSETS");
  return a ? a : "assets";
}

struct band {
  const char* what;
  int y0, y1;
};
constexpr band road{"road", 615, 720};        // below the pavement the taxi stands on
constexpr band skyline{"skyline", 160, 275};  // above the upper walkway's passengers

class street_moves : public testing::TestWithParam<const char*> {
 protected:
  image shot(runtime& rt, presenter& p, const std::string& name) {
    frame_view v = rt.view();
    std::erase_if(v.items, [](const draw_item& d) { return d.canvas; });
    p.draw(v);
    const auto path = std::filesystem::path(testing::TempDir()) / ("street_" + name + ".png");
    std::string error;
    EXPECT_TRUE(p.screenshot(path.string(), error)) << error;
    image img;
    EXPECT_TRUE(read_image(path.string(), img, error)) << error;
    return img;
  }
  static int differing(const image& a, const image& b, band w) {
    if (a.width != 1280 || b.width != 1280 || a.height != 720 || b.height != 720) return -1;
    int n = 0;
    for (int y = w.y0; y < w.y1; ++y)
      for (int x = 0; x < 1280; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
  }
};

TEST_P(street_moves, road_and_skyline_scroll_in_half_a_second) {
  std::string error;
  auto p = make_offscreen_presenter(assets(), error, {});
  ASSERT_TRUE(p) << error;
  runtime rt(game::game_classes(), {assets(), 1});
  std::vector<load_error> errors;
  ASSERT_TRUE(rt.load_scene_now(GetParam(), errors)) << GetParam();
  for (int i = 0; i < 180; ++i) rt.frame(1.0 / 60);
  const image before = shot(rt, *p, std::string(GetParam()) + "_a");
  for (int i = 0; i < 30; ++i) rt.frame(1.0 / 60);
  const image after = shot(rt, *p, std::string(GetParam()) + "_b");
  for (band w : {road, skyline})
    EXPECT_GT(differing(before, after, w), 500) << w.what << " band stood still";
}

INSTANTIATE_TEST_SUITE_P(districts, street_moves,
                         testing::Values("asakusa", "asakusanight", "shibakouen", "shibakouennight",
                                         "ginza", "ginzanight", "kabukityou", "kabukityounight",
                                         "twael"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param);
                         });

}  // namespace
}  // namespace engine
