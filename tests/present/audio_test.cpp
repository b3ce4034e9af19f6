#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/environment.h"
#include "platform/present/sdl_presenter.h"
#include "platform/present/synth.h"
#include "present_fixture.h"

using namespace engine;

using test_kit::scoped_env;

// Clips made as the device opens, or later one per update() (each sooner if played first).
TEST(audio, plays_music_and_overlapping_effects_on_the_dummy_driver) {
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "clips made later" : "clips made at opening");
    scoped_env driver("SDL_AUDIODRIVER", "dummy");
    std::vector<std::string> log;
    auto audio = make_sdl_audio(
        assets_dir(), false, [&](const std::string& l) { log.push_back(l); }, {}, later);
    audio->update();
    audio->play_music("title");
    audio->play_effect("shoot");
    audio->play_effect("hit");
    audio->pause_all(true);
    audio->play_effect("hit");
    audio->pause_all(false);
    audio->play_music("ingame");
    audio->stop_music();
    // The spoken letter names are OGG clips made at build time.
    audio->play_effect("voice-1");
    audio->play_effect("voice-28");
    EXPECT_TRUE(log.empty()) << log.front();
    // An unknown clip is named once, however often it is asked for.
    audio->play_effect("nosuchclip");
    audio->play_effect("nosuchclip");
    audio->play_music("../sounds/title");  // names only, never paths
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("nosuchclip"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("not a clip name"), std::string::npos) << log[1];
    // Whatever was still to be made is made without a word.
    for (int i = 0; i < 40; ++i) audio->update();
    audio->play_effect("hit");
    EXPECT_EQ(log.size(), 2u);
  }
}

TEST(audio, without_a_device_the_game_runs_silent_and_says_so_once) {
  scoped_env driver("SDL_AUDIODRIVER", "no_such_driver");
  std::vector<std::string> log;
  auto audio = make_sdl_audio(assets_dir(), false, [&](const std::string& l) { log.push_back(l); });
  audio->play_music("title");
  audio->play_effect("shoot");
  audio->pause_all(true);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("running silent"), std::string::npos) << log[0];
  log.clear();
  make_sdl_audio(assets_dir(), true, [&](const std::string& l) {
    log.push_back(l);
  })->play_music("title");
  EXPECT_TRUE(log.empty());
}

namespace {

// The loudest sample the disk driver has written past `from` bytes, once at
// least `bytes` more are there (or 10 s have passed).
int loudest_after(const std::string& file, std::uintmax_t from, std::uintmax_t bytes) {
  std::error_code ec;
  for (int i = 0; i < 1000 && std::filesystem::file_size(file, ec) < from + bytes; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  int loudest = 0;
  std::int16_t s = 0;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s))
    loudest = std::max(loudest, std::abs(int{s}));
  return loudest;
}

std::uintmax_t size_of(const std::string& file) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(file, ec);
  return ec ? 0 : n;
}

}  // namespace

// The window's device opens on a thread of its own: volumes set before it
// opened (the saved settings at start) and changed while it plays both reach
// what is written out, for the music and for the effects.
TEST(audio, volumes_reach_the_mixed_output_at_start_and_at_once) {
#ifdef _WIN32
  // SDL's disk driver opens its file unshared on Windows: nothing else may
  // read it while it plays, so what was mixed cannot be looked at here.
  GTEST_SKIP() << "the disk driver's output cannot be read while it plays on Windows";
#endif
  const std::string file = (std::filesystem::temp_directory_path() /
                            ("aliftaxi-disk-audio-" + std::to_string(getpid()) + ".raw"))
                               .string();
  scoped_env driver("SDL_AUDIODRIVER", "disk");
  scoped_env out("SDL_DISKAUDIOFILE", file.c_str());
  const std::uintmax_t half_second = synth_rate * 4 / 2;  // 16-bit stereo
  const std::uintmax_t settle = synth_rate * 4 / 4;       // what was mixed before a change
  {
    auto audio = make_sdl_audio_in_background(assets_dir(), false, {});
    audio->set_volume(0.0f, 1.0f);  // as a start with music 0 % saved
    audio->play_music("title");
    // Open once the mixer carries the effects volume given before it opened.
    for (int i = 0; i < 1000 && audio->levels().effects < 0.99f; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NEAR(audio->levels().effects, 1.0f, 0.01f)
        << "the effects volume set at start never reached the mixer";
    auto at = size_of(file) + settle;
    EXPECT_EQ(loudest_after(file, at, half_second), 0) << "saved music 0 % not applied at start";
    audio->set_volume(1.0f, 1.0f);
    at = size_of(file) + settle;
    EXPECT_GT(loudest_after(file, at, half_second), 1000) << "music volume not applied at once";
    audio->set_volume(0.0f, 0.0f);  // mute all
    at = size_of(file) + settle;
    EXPECT_EQ(loudest_after(file, at, half_second), 0) << "mute all: music still heard";
    audio->stop_music();
    audio->set_volume(1.0f, 0.0f);
    audio->play_effect("levelclear");
    audio->play_voice("voice-1");
    at = size_of(file);
    EXPECT_EQ(loudest_after(file, at, half_second), 0)
        << "effects 0 %: an effect or a name still heard";
  }
  std::filesystem::remove(file);
}

// While a letter's name plays the music and the other effects are 12 dB
// down, the name at the effects volume; when it ends they come back.
TEST(audio, a_spoken_name_dips_the_music_and_effects_until_it_ends) {
  scoped_env driver("SDL_AUDIODRIVER", "dummy");
  auto audio = make_sdl_audio(assets_dir(), false, {});
  audio->set_volume(0.8f, 0.6f);
  audio->play_music("ingame");
  audio->play_effect("levelclear");  // the board-clear sound just before a new board's alif
  auto before = audio->levels();
  EXPECT_NEAR(before.music, 0.8f, 0.01f);
  EXPECT_NEAR(before.effects, 0.6f, 0.01f);
  audio->play_voice("voice-1");
  audio->update();
  auto during = audio->levels();
  EXPECT_NEAR(during.voice, 0.6f, 0.01f);
  EXPECT_LE(20 * std::log10(during.music / before.music), -9.0f);
  EXPECT_LE(20 * std::log10(during.effects / before.effects), -9.0f);
  audio->set_volume(1.0f, 1.0f);  // a setting changed meanwhile keeps the dip
  EXPECT_NEAR(audio->levels().music, voice_duck, 0.01f);
  for (int i = 0; i < 500 && audio->levels().music < 0.99f; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio->update();
  }
  EXPECT_NEAR(audio->levels().music, 1.0f, 0.01f);
  EXPECT_NEAR(audio->levels().effects, 1.0f, 0.01f);
}
