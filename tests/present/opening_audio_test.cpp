// The audio device that opens on a thread of its own: what the game asks for
// before it is open is not lost, its lines still reach the log, and it can
// go while it is still opening.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "kit/environment.h"
#include "platform/present/sdl_presenter.h"
#include "present_fixture.h"

namespace {

// SDL's audio driver for one test.
struct scoped_driver : test_kit::scoped_env {
  explicit scoped_driver(const char* value) : scoped_env("SDL_AUDIODRIVER", value) {}
};

// Log lines written from any thread; waits up to 10 s for one containing `part`.
struct lines {
  std::mutex lock;
  std::vector<std::string> all;
  engine::log_fn sink() {
    return [this](const std::string& l) {
      std::lock_guard<std::mutex> hold(lock);
      all.push_back(l);
    };
  }
  int count(const std::string& part) {
    std::lock_guard<std::mutex> hold(lock);
    int n = 0;
    for (const auto& l : all) n += l.find(part) != std::string::npos;
    return n;
  }
  bool wait_for(const std::string& part) {
    for (int i = 0; i < 1000 && count(part) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return count(part) > 0;
  }
};

TEST(opening_audio, music_asked_for_before_it_is_open_is_played_once_it_is) {
  scoped_driver driver("dummy");
  lines log;
  auto audio = engine::make_sdl_audio_in_background(assets_dir(), false, log.sink());
  audio->play_music("nosuchtune");  // a clip it cannot find says so when it is played
  ASSERT_TRUE(log.wait_for("nosuchtune"));
  audio->play_music("nosuchtune");
  audio.reset();
  EXPECT_EQ(log.count("nosuchtune"), 1);  // named once, as the device always does
  EXPECT_EQ(log.count("running silent"), 0);
}

TEST(opening_audio, without_a_device_it_says_so_once_and_may_go_while_still_opening) {
  scoped_driver driver("no_such_driver");
  lines log;
  engine::make_sdl_audio_in_background(assets_dir(), false, log.sink())->play_effect("shoot");
  auto audio = engine::make_sdl_audio_in_background(assets_dir(), false, log.sink());
  audio->play_music("title");
  audio->pause_all(true);
  ASSERT_TRUE(log.wait_for("running silent"));
  audio.reset();
  EXPECT_EQ(log.count("running silent"), 2);  // one for each device
  log.all.clear();
  engine::make_sdl_audio_in_background(assets_dir(), true, log.sink())->play_music("title");
  EXPECT_TRUE(log.all.empty());
}

}  // namespace
