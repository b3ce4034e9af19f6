// Players' names in any script draw with real glyphs: the game's own fonts
// hold only the characters it shows, and the names set fills the rest, from
// disk on the desktop or fetched on first need in the browser.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/present/text.h"
#include "present_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class names_text : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(surface_);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_TRUE(renderer_) << SDL_GetError();
  }
  void TearDown() override {
    cache_.reset();
    set_font_request(nullptr);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  text_cache& cache(const std::string& fonts) {
    cache_ = std::make_unique<text_cache>(renderer_, fonts,
                                          [this](const std::string& l) { log_.push_back(l); });
    return *cache_;
  }

  // A fonts folder with the game's own fonts and no names set.
  std::string own_fonts_only() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(::testing::TempDir()) / (std::string("names_") + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"latin.ttf", "arabic.ttf", "japanese.ttf"})
      fs::copy_file(fs::path(assets_dir()) / "fonts" / f, dir / f);
    return dir.string();
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<text_cache> cache_;
  std::vector<std::string> log_;
};

// Names the game's own fonts cannot draw, each in a label as the board shows it.
const char* const names[] = {
    "أحمد",
    "فاطمة",
    "مُحَمَّد",
    "مصطفى",
    "سؤال إيمان",
    "پرویز",
    "می‌خواهم",
    "ٹیپو ڈار",
    "José",
    "Müller",
    "Łukasz Żółć",
    "Ørjan Ærø",
    "山田太郎",
    "鈴木 花子",
    "ｙａｍａｄａ",
    "ﾔﾏﾀﾞ",
    "1. 渡邊 250",
    "José 山田",
    "Ali علي 山田",
    "3. أحمد Müller 120",
};

TEST_F(names_text, names_in_every_script_have_every_glyph) {
  text_cache& c = cache(assets_dir() + "/fonts");
  for (const char* name : names) {
    EXPECT_EQ(c.missing_glyphs(name, 32), 0) << name;
    EXPECT_NE(c.get(name, 32, {255, 255, 255, 255}, 1), nullptr) << name;
  }
  // What no font holds is still counted, so the check above can fail.
  EXPECT_EQ(c.missing_glyphs("\U0001F600", 32), 1);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(names_text, without_the_names_set_the_game_fonts_alone_draw_boxes) {
  text_cache& c = cache(own_fonts_only());
  EXPECT_EQ(c.missing_glyphs("Token: 10 ا ب メンタル", 32), 0);
  EXPECT_GT(c.missing_glyphs("山田", 32), 0);
  EXPECT_GT(c.missing_glyphs("پرویز", 32), 0);
  EXPECT_GT(c.missing_glyphs("مُحَمَّد", 32), 0);
  EXPECT_GT(c.missing_glyphs("Łukasz", 32), 0);
  EXPECT_NE(c.get("山田", 32, {255, 255, 255, 255}, 1), nullptr);  // boxes, not nothing
  ASSERT_FALSE(log_.empty());
  EXPECT_NE(log_.front().find("names/japanese.ttf"), std::string::npos) << log_.front();
}

std::vector<std::pair<std::string, std::string>> requests;

TEST_F(names_text, a_font_fetched_on_first_need_redraws_the_label_when_it_arrives) {
  requests.clear();
  set_font_request([](const char* path, const char* file) { requests.emplace_back(path, file); });
  const std::string dir = own_fonts_only();
  text_cache& c = cache(dir);
  EXPECT_EQ(c.missing_glyphs("Token 10", 32), 0);
  EXPECT_EQ(c.missing_glyphs("\U0001F600", 32), 1);
  EXPECT_TRUE(requests.empty()) << "nothing to fetch for what no names font holds";

  EXPECT_NE(c.get("山田", 32, {255, 255, 255, 255}, 1), nullptr);
  EXPECT_GT(c.missing_glyphs("山田", 32), 0);
  ASSERT_EQ(requests.size(), 1u) << "asked for once";
  EXPECT_EQ(requests[0].first, dir + "/names/japanese.ttf");
  EXPECT_EQ(requests[0].second, "names-japanese.ttf");
  EXPECT_TRUE(log_.empty()) << "a font on its way is no error: " << log_.front();

  const std::uint64_t made = c.made();
  fs::create_directories(dir + "/names");
  fs::copy_file(assets_dir() + "/fonts/names/japanese.ttf", requests[0].first);
  font_arrived();
  EXPECT_NE(c.get("山田", 32, {255, 255, 255, 255}, 2), nullptr);
  EXPECT_EQ(c.made(), made + 1) << "drawn again";
  EXPECT_EQ(c.missing_glyphs("山田", 32), 0);
  EXPECT_EQ(requests.size(), 1u);
}

}  // namespace
