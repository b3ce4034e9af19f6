// The local review service's quota: when a request may show the rating
// dialog, and the memory that carries it from one launch to the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/temp_folder.h"
#include "platform/services/local_review.h"
#include "platform/services/review_quota.h"
#include "services/player_input.h"

namespace engine {
namespace {

using services_test::back_key;
using services_test::tap_at;

constexpr std::int64_t day = 24 * 60 * 60;
constexpr std::int64_t now = 20000 * day;

struct quota_case {
  const char* what;
  review_memory memory;
  bool shows;
};

TEST(review_quota, decides_like_the_platforms) {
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

TEST(review_quota, memory_reads_back_and_skips_damaged_lines) {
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

class review_across_launches : public testing::Test {
 protected:
  test_kit::temp_folder dir;
  std::int64_t clock = now;

  // One launch of the app that asks for a review, with a run played in it:
  // whether the dialog showed.
  // `answer` is what the player does with it.
  bool launch(const input_events& answer) {
    review_options o;
    o.simulate = true;
    o.request_delay = 0.0;
    o.memory_path = (dir.path / "review.txt").string();
    o.now = [this] { return clock; };
    local_review review(o);
    review.create_manager();
    auto request = review.request_flow();
    review.deliver();
    auto launched = review.launch_flow(request->info);
    review.natural_break();  // the player plays a run and comes back to the title
    const bool showed = review.active();
    if (showed) review.handle(answer);
    review.deliver();
    EXPECT_TRUE(launched->done);
    EXPECT_EQ(launched->error, "");
    EXPECT_EQ(review.take_calls(), (std::vector<std::string>{"create", "request", "launch"}));
    clock += day;
    return showed;
  }
};

TEST_F(review_across_launches, escape_is_not_now_and_a_star_ends_the_asking) {
  EXPECT_TRUE(launch(back_key()));  // closes as "Not now"
  for (int k = 1; k <= 5; ++k) EXPECT_FALSE(launch(back_key())) << "launch " << k << " after Not now";
  EXPECT_TRUE(launch(tap_at(640, 450)));  // "Not now" again, by its button
  for (int k = 1; k <= 5; ++k) EXPECT_FALSE(launch(back_key()));
  EXPECT_TRUE(launch(tap_at(460, 362)));  // the first star
  for (int k = 0; k < 20; ++k) EXPECT_FALSE(launch(back_key()));
}

TEST_F(review_across_launches, at_most_three_times_a_year) {
  std::vector<bool> showed;
  // A "Not now" every sixth launch would allow a show each time; the year allows three.
  for (int k = 0; k < 4; ++k) {
    showed.push_back(launch(back_key()));
    for (int i = 0; i < 5; ++i) launch(back_key());
  }
  EXPECT_EQ(showed, (std::vector<bool>{true, true, true, false}));
  clock += 365 * day;
  EXPECT_TRUE(launch(back_key()));
}

}  // namespace
}  // namespace engine
