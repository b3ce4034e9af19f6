// What a library writes to standard error while it is captured comes back as
// lines, and standard error is the terminal's again afterwards.
#include "platform/present/stderr_capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

TEST(stderr_capture, library_lines_come_back_and_stderr_is_restored) {
  const int before = dup(STDERR_FILENO);
  std::vector<std::string> lines;
  {
    engine::stderr_capture capture;
    std::fprintf(stderr, "ALSA lib pcm.c:2666: Unknown PCM default\n\n");
    (void)!write(STDERR_FILENO, "second line\n", 12);  // straight to the descriptor too
    lines = capture.finish();
  }
  EXPECT_EQ(lines,
            (std::vector<std::string>{"ALSA lib pcm.c:2666: Unknown PCM default", "second line"}));
  // Still the same terminal (or file) as before the capture (Windows'
  // descriptors have no inode to compare).
#ifndef _WIN32
  struct stat a {
  }, b{};
  ASSERT_EQ(fstat(before, &a), 0);
  ASSERT_EQ(fstat(STDERR_FILENO, &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
  EXPECT_EQ(a.st_dev, b.st_dev);
#endif
  close(before);
}

// The game's own lines go to the terminal even while another thread has
// standard error captured; only the library's lines are caught.
TEST(stderr_capture, our_lines_are_not_caught) {
  std::vector<std::string> lines;
  {
    engine::stderr_capture capture;
    std::thread game([] { engine::write_to_stderr("aliftaxi: our own line"); });
    game.join();
    std::fprintf(stderr, "ALSA lib conf.c:5180: theirs\n");
    lines = capture.finish();
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"ALSA lib conf.c:5180: theirs"}));
}
