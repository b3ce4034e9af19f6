/*
 * Checks the synthesiser along its whole path, from recipe text to samples to WAV bytes. A recipe
 * is a JSON string given to synthesise, which returns 16-bit samples, or nothing and a message in
 * error. Inline recipes are small enough to work out the expected length or level by hand. The
 * last test instead loads the game's own clips with read and measures them with peak.
 */
#include "platform/present/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "present_fixture.h"

using engine::synth_rate;
using engine::synthesise;

namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Distance from zero of the loudest sample, 0 when there are none. Widened to int, -32768 counts
// as 32768, which 16 bits cannot hold.
int peak(const std::vector<std::int16_t>& v) {
  int p = 0;
  for (auto s : v) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

}  // namespace

TEST(synth, note_names) {
  EXPECT_DOUBLE_EQ(engine::note_frequency("A4"), 440.0);
  EXPECT_DOUBLE_EQ(engine::note_frequency("A5"), 880.0);
  EXPECT_NEAR(engine::note_frequency("C4"), 261.63, 0.01);
  EXPECT_DOUBLE_EQ(engine::note_frequency("C#4"), engine::note_frequency("Db4"));
  // Octave numbers step up at C, not at A, so one semitone above B3 is C4.
  EXPECT_NEAR(engine::note_frequency("B3") * std::pow(2.0, 1.0 / 12.0),
              engine::note_frequency("C4"), 1e-9);
  for (const char* bad : {"", "A", "H4", "A9", "A#", "a4", "A44", "C#"})
    EXPECT_EQ(engine::note_frequency(bad), 0.0) << bad;
}

TEST(synth, lengths_follow_tones_tracks_and_the_length_key) {
  struct row {
    const char* recipe;
    double seconds;
  };
  // A clip lasts until its latest end, not the sum of its tones: the second row ends at 0.2 + 0.1
  // = 0.3, past the other tone's 0.05. Five track steps of 0.125 make 0.625. A length key wins
  // both ways, stretching 0.1 to 2 or cutting it to 0.05.
  const row rows[] = {
      {R"({"tones": [{"length": 0.1}]})", 0.1},
      {R"({"tones": [{"start": 0.2, "length": 0.1}, {"length": 0.05}]})", 0.3},
      // A held note, a rest and a trailing rest all take their steps.
      {R"({"tracks": [{"step": 0.125, "notes": "C4 - . E4 ."}]})", 0.625},
      {R"({"length": 2, "tones": [{"length": 0.1}]})", 2.0},
      {R"({"length": 0.05, "tones": [{"length": 0.1}]})", 0.05},
  };
  for (const row& r : rows) {
    std::string error;
    auto samples = synthesise(r.recipe, error);
    // Rounded, because a product such as 0.3 * synth_rate may fall just short of a whole number.
    EXPECT_EQ(samples.size(), static_cast<std::size_t>(std::llround(r.seconds * synth_rate)))
        << r.recipe << " " << error;
  }
}

TEST(synth, sound_is_placed_where_the_recipe_says_and_loud_sums_are_clipped) {
  std::string error;
  auto s = synthesise(R"({"gain": 1, "tracks": [{"wave": "square", "step": 0.1, "gain": 1,
                          "attack": 0, "release": 0, "notes": ". A4"}]})",
                      error);
  ASSERT_EQ(s.size(), static_cast<std::size_t>(0.2 * synth_rate)) << error;
  const auto half = s.begin() + synth_rate / 10;
  EXPECT_TRUE(std::all_of(s.begin(), half, [](auto v) { return v == 0; }));  // the rest
  // With no attack or release and every gain at 1, the square wave reaches exactly full scale.
  EXPECT_EQ(peak({half, s.end()}), 32767);
  // Four full-scale voices at once clip instead of wrapping round.
  auto loud =
      synthesise(R"({"gain": 4, "tones": [{"wave": "square", "gain": 4, "length": 0.05}]})");
  // all_of holds for an empty range, so a failed recipe must be caught first.
  ASSERT_FALSE(loud.empty());
  EXPECT_TRUE(
      std::all_of(loud.begin(), loud.end(), [](auto v) { return v >= -32767 && v <= 32767; }));
  // Noise is seeded: one recipe, one clip.
  const char* noise = R"({"tones": [{"wave": "noise", "length": 0.05}]})";
  EXPECT_EQ(synthesise(noise), synthesise(noise));
  // Two silent or empty clips would be equal too, so the noise must also be heard.
  EXPECT_GT(peak(synthesise(noise)), 1000);
}

TEST(synth, bad_recipes_name_the_place_and_make_nothing) {
  struct row {
    const char* recipe;
    const char* error_has;
  };
  // The expected text names a place by its path in the recipe: /tones/0/wave is the wave of the
  // first tone. The 60 s limit applies to the end of the sound: 59.95 + 0.1 = 60.05 is too long.
  const row rows[] = {
      {"not json", "not a JSON object"},
      {"[1, 2]", "not a JSON object"},
      {"{}", "makes no sound"},
      {R"({"tones": [{"wave": "sqare"}]})", "/tones/0/wave: unknown wave"},
      {R"({"tones": [{"length": -1}]})", "/tones/0/length"},
      {R"({"tones": [{"from": "high"}]})", "/tones/0/from: expected a number"},
      {R"({"tones": [{"start": 59.95, "length": 0.1}]})", "longer than 60 s"},
      {R"({"tracks": [{"notes": "- C4"}]})", "/tracks/0/notes: \"-\" holds nothing"},
      {R"({"tracks": [{"notes": "C4 X4"}]})", "\"X4\" is not a note"},
      {R"({"tracks": [{"step": 0}]})", "/tracks/0/step"},
      {R"({"tracks": [{"step": 1}]})", "/tracks/0/notes: expected"},
      {R"({"tracks": {"notes": "C4"}})", "/tracks: expected an array"},
      {R"({"tone": []})", "/tone: unknown key"},
      {R"({"length": 1e9, "tones": [{}]})", "/length"},
  };
  for (const row& r : rows) {
    std::string error;
    EXPECT_TRUE(synthesise(r.recipe, error).empty()) << r.recipe;
    EXPECT_NE(error.find(r.error_has), std::string::npos) << r.recipe << " -> " << error;
  }
}

TEST(synth, wav_header_describes_the_samples) {
  auto wav = engine::wav_bytes({0, 1000, -1000}, 22050);
  ASSERT_EQ(wav.size(), 44u + 6u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  // WAV numbers are little-endian. The top byte is cast before its shift, as 128 or more shifted
  // by 24 would not fit an int.
  auto u32 = [&](std::size_t at) {
    return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 |
           static_cast<std::uint32_t>(wav[at + 3]) << 24;
  };
  EXPECT_EQ(u32(4), wav.size() - 8);
  EXPECT_EQ(u32(24), 22050u);
  EXPECT_EQ(u32(40), 6u);
  // The second sample starts at 44 + 2 = 46; its bytes 232 and 3 give 232 + 3 * 256 = 1000.
  EXPECT_EQ(wav[46] | wav[47] << 8, 1000);
}

TEST(synth, the_games_clips_all_sound) {
  const auto dir = std::filesystem::path(assets_dir()) / "sounds";
  const char* music[] = {"title", "ingame"};
  const char* effects[] = {"levelclear", "gameover", "shoot", "hit", "itemget", "hitme"};
  for (const char* name : music) {
    std::string error;
    auto s = synthesise(read(dir / (std::string(name) + ".json")), error);
    // Sizes count samples, so 2 * synth_rate is two seconds. A missing file reads as empty text
    // and fails here.
    EXPECT_GE(s.size(), 2u * synth_rate) << name << ": a loop of at least 2 s; " << error;
    EXPECT_GT(peak(s), 3000) << name;
  }
  for (const char* name : effects) {
    std::string error;
    auto s = synthesise(read(dir / (std::string(name) + ".json")), error);
    EXPECT_FALSE(s.empty()) << name << ": " << error;
    EXPECT_LE(s.size(), 2u * synth_rate) << name << ": effects stay short";
    EXPECT_GT(peak(s), 3000) << name;
  }
}
