// The local review service's quota: when a request may show the rating
// dialog, and the memory that carries it from one launch to the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/local_review.h"
#include "platform/services/review_quota.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t day = 24 * 60 * 60;
constexpr std::int64_t now = 20000 * day;

struct quota_case {
  const char* what;
  review_memory memory;
  bool shows;
};

TEST(ReviewQuota, DecidesLikeThePlatforms) {
  const quota_case cases[] = {
      {"a fresh install", {1, false, -1, {}}, true},
      {"rated once: never again", {40, true, -1, {}}, false},
      {"5 launches after Not now", {8, false, 3, {now - 300 * day}}, false},
      {"the launch of Not now itself", {3, false, 3, {now - 300 * day}}, false},
      {"6 launches after Not now", {9, false, 3, {now - 300 * day}}, true},
      {"two shows this year", {20, false, -1, {now - 200 * day, now - day}}, true},
      {"three shows this year", {20, false, -1, {now - 364 * day, now - 200 * day, now - day}}, false},
      {"the oldest of three a year ago", {20, false, -1, {now - 365 * day, now - 200 * day, now - day}}, true},
      {"rated, long ago", {90, true, 10, {now - 900 * day}}, false},
  };
  for (const quota_case& c : cases) {
    review_quota q;
    q.set_memory(c.memory);
    EXPECT_EQ(q.may_show(now), c.shows) << c.what;
  }
}

TEST(ReviewQuota, MemoryReadsBackAndSkipsDamagedLines) {
  const review_memory m{12, true, 7, {now - day, now}};
  const review_memory back = review_quota::from_text(review_quota::to_text(m));
  EXPECT_EQ(back.launches, 12);
  EXPECT_TRUE(back.rated);
  EXPECT_EQ(back.not_now_launch, 7);
  EXPECT_EQ(back.shown, (std::vector<std::int64_t>{now - day, now}));
  const review_memory damaged = review_quota::from_text("launches x\nrated\nshown 5\n\x01garbage\n");
  EXPECT_EQ(damaged.launches, 0);
  EXPECT_FALSE(damaged.rated);
  EXPECT_EQ(damaged.shown, (std::vector<std::int64_t>{5}));
}

class ReviewAcrossLaunches : public testing::Test {
 protected:
  fs::path dir = fs::temp_directory_path() /
                 ("aliftaxi-review-" + std::to_string(::getpid()) +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
  std::int64_t clock = now;
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  // One launch of the app that asks for a review: whether the dialog showed.
  // `answer` is what the player does with it.
  bool launch(const input_events& answer) {
    review_options o;
    o.simulate = true;
    o.request_delay = 0.0;
    o.memory_path = (dir / "review.txt").string();
    o.now = [this] { return clock; };
    local_review review(o);
    review.create_manager();
    auto request = review.request_flow();
    review.deliver();
    auto launched = review.launch_flow(request->info);
    const bool showed = review.active();
    if (showed) review.handle(answer);
    review.deliver();
    EXPECT_TRUE(launched->done);
    EXPECT_EQ(launched->error, "");
    EXPECT_EQ(review.take_calls(), (std::vector<std::string>{"create", "request", "launch"}));
    clock += day;
    return showed;
  }
  static input_events escape() {
    input_events ev;
    ev.back = true;
    return ev;
  }
  static input_events tap(float x, float y) {
    input_events ev;
    ev.pointer_up = true;
    ev.pointer = {x, y};
    return ev;
  }
};

TEST_F(ReviewAcrossLaunches, EscapeIsNotNowAndAStarEndsTheAsking) {
  EXPECT_TRUE(launch(escape()));  // closes as "Not now"
  for (int k = 1; k <= 5; ++k) EXPECT_FALSE(launch(escape())) << "launch " << k << " after Not now";
  EXPECT_TRUE(launch(tap(640, 450)));  // "Not now" again, by its button
  for (int k = 1; k <= 5; ++k) EXPECT_FALSE(launch(escape()));
  EXPECT_TRUE(launch(tap(460, 362)));  // the first star
  for (int k = 0; k < 20; ++k) EXPECT_FALSE(launch(escape()));
}

TEST_F(ReviewAcrossLaunches, AtMostThreeTimesAYear) {
  std::vector<bool> showed;
  // A "Not now" every sixth launch would allow a show each time; the year allows three.
  for (int k = 0; k < 4; ++k) {
    showed.push_back(launch(escape()));
    for (int i = 0; i < 5; ++i) launch(escape());
  }
  EXPECT_EQ(showed, (std::vector<bool>{true, true, true, false}));
  clock += 365 * day;
  EXPECT_TRUE(launch(escape()));
}

}  // namespace
}  // namespace engine
