/*
 * Feeds SVG text to check_art, first as small inline samples with a known verdict, then as each
 * .svg file directly inside the art folder of the assets, where a refusal fails the test with the
 * file's path and the reason given.
 */
#include "platform/present/art.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "present_fixture.h"

using engine::check_art;

TEST(art, elements_the_rasteriser_drops_are_refused) {
  struct row {
    const char* svg;
    bool ok;
    // Text that must occur in the reason; an empty string is found in any reason, so accepted rows
    // test only the verdict.
    const char* why_has;
  };
  const row rows[] = {
      {R"(<svg><rect width="1" height="1"/></svg>)", true, ""},
      {R"(<svg><text x="0">A</text></svg>)", false, "<text>"},
      {R"(<svg><use href="#a"/></svg>)", false, "<use>"},
      {R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg"><svg:text>A</svg:text></svg:svg>)", false,
       "<text>"},
      {"<svg><text\n>A</text></svg>", false, "<text>"},
      {R"(<svg><g><tspan>A</tspan></g></svg>)", false, "<tspan>"},
      // Mentions that are not elements, and names that only begin alike.
      {R"(<svg><!-- no <text> here --><rect/></svg>)", true, ""},
      {R"(<svg><user/><textured/><path d="M0 0"/></svg>)", true, ""},
      {R"(<html><body/></html>)", false, "no <svg>"},
      {"", false, "no <svg>"},
  };
  for (const row& r : rows) {
    std::string why;
    EXPECT_EQ(check_art(r.svg, why), r.ok) << r.svg;
    EXPECT_NE(why.find(r.why_has), std::string::npos) << r.svg << " -> " << why;
  }
}

TEST(art, every_picture_in_the_game_draws_fully) {
  const auto dir = std::filesystem::path(assets_dir()) / "art";
  // Has to stop the test here, since directory_iterator throws when the folder is missing.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int seen = 0;
  for (const auto& file : std::filesystem::directory_iterator(dir)) {
    if (file.path().extension() != ".svg") continue;
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    EXPECT_TRUE(check_art(text.str(), why)) << file.path() << ": " << why;
    ++seen;
  }
  // Without this count, a folder holding no .svg file would pass with nothing checked.
  EXPECT_GT(seen, 0);
}
