// Every sound recipe the game ships synthesises, and the play cues stay short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/present/synth.h"
#include "present_fixture.h"

// Walks the sounds folder and synthesises each .json file, reporting the synthesiser's error by
// file name. Files whose names start with "cue_" must yield fewer samples than synth_rate, so
// exactly one second already fails. The closing count stops the length check passing unnoticed
// when no cue is found.
TEST(sound_recipes, every_recipe_synthesises_and_cues_are_short) {
  int cues = 0;
  for (const auto& file : std::filesystem::directory_iterator(assets_dir() + "/sounds")) {
    if (file.path().extension() != ".json") continue;
    std::ifstream in(file.path());
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    const auto samples = engine::synthesise(text.str(), error);
    const std::string name = file.path().stem().string();
    EXPECT_FALSE(samples.empty()) << name << ": " << error;
    if (name.rfind("cue_", 0) == 0) {
      ++cues;
      EXPECT_LT(samples.size(), static_cast<std::size_t>(engine::synth_rate))
          << name << " lasts a second or more";
    }
  }
  EXPECT_GT(cues, 0);
}
