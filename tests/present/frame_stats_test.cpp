/*
 * Feeds frame times in seconds to the statistics and checks the figures and their millisecond
 * text, starting from the empty state.
 */
#include "platform/present/frame_stats.h"

#include <gtest/gtest.h>

#include <limits>

// The accepted times sum to 0.066 s, so the mean over three is 22 ms.
TEST(frame_stats, mean_worst_and_the_lines_the_app_shows) {
  engine::frame_stats s;
  EXPECT_EQ(s.summary(), "frames 0, mean 0.0 ms, worst 0.0 ms");
  for (double t : {0.016, 0.033, 0.017, -1.0, std::numeric_limits<double>::quiet_NaN()}) s.add(t);
  EXPECT_EQ(s.frames(), 3u);  // a negative or NaN time is no frame
  EXPECT_NEAR(s.mean(), 0.022, 1e-12);
  EXPECT_DOUBLE_EQ(s.worst(), 0.033);
  EXPECT_EQ(s.summary(), "frames 3, mean 22.0 ms, worst 33.0 ms");
  EXPECT_EQ(s.overlay(), "frame 17.0 ms");
}
