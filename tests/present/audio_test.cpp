#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/environment.h"
#include "platform/present/sdl_presenter.h"
#include "present_fixture.h"

using namespace engine;

using test_kit::scoped_env;

TEST(audio, plays_music_and_overlapping_effects_on_the_dummy_driver) {
  scoped_env driver("SDL_AUDIODRIVER", "dummy");
  std::vector<std::string> log;
  auto audio = make_sdl_audio(assets_dir(), false, [&](const std::string& l) { log.push_back(l); });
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
  make_sdl_audio(assets_dir(), true, [&](const std::string& l) { log.push_back(l); })->play_music("title");
  EXPECT_TRUE(log.empty());
}
