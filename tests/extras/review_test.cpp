// Launch counting and the review routine over a fake review service.
#include "extras/review.h"

#include <cstdint>
#include <string>
#include <vector>

#include "extras/fakes.h"
#include "shell/keys.h"

namespace game {
namespace {

using game_test::scene_of;

class review_prompt : public testing::extras_test {
 protected:
  void launch() {
    load("boot",
         scene_of({R"({"name": "Review", "components": [{"class": "StoreReviewManager"}]})"}));
    frames();
  }
};

TEST_F(review_prompt, first_launch_counts_and_asks_nothing) {
  launch();
  EXPECT_EQ(store().get_int(keys::TimesLanched), 1);
  EXPECT_EQ(log(), std::vector<std::string>{"launchCount1"});
  EXPECT_TRUE(review.calls.empty());
}

TEST_F(review_prompt, later_launches_request_then_launch_the_flow) {
  launch();
  log();
  // The first launch's log was emptied above, and the runtime and its store are kept, so the count
  // goes from 1 to 2.
  launch();  // loading the scene again counts as a launch
  EXPECT_EQ(first<StoreReviewManager>().launchCount, 2);
  EXPECT_EQ(log(), (std::vector<std::string>{"launchCount2", "ReviewRequestSent"}));
  EXPECT_EQ(review.calls, (std::vector<std::string>{"create", "request"}));

  frames(3);  // nothing until the request completes
  EXPECT_EQ(review.calls.size(), 2u);
  review.complete("", "review-info");
  frames();
  EXPECT_EQ(review.calls.back(), "launch");
  EXPECT_EQ(review.launched_with, "review-info");
  // pending is now the launch operation, which replaced the request; its error is logged and
  // nothing is called again.
  review.complete("PLAY_STORE_NOT_FOUND");
  frames(2);
  EXPECT_EQ(log(), std::vector<std::string>{"PLAY_STORE_NOT_FOUND"});
  EXPECT_EQ(review.calls.size(), 3u);
}

TEST_F(review_prompt, failed_request_launches_nothing) {
  // 4 becomes 5 at this launch, well past the first, so the request is made.
  store().set_int(keys::TimesLanched, 4);
  launch();
  log();
  review.complete("NETWORK_ERROR");
  frames(2);
  EXPECT_EQ(log(), std::vector<std::string>{"NETWORK_ERROR"});
  EXPECT_EQ(review.calls, (std::vector<std::string>{"create", "request"}));
  EXPECT_EQ(store().get_int(keys::TimesLanched), 5);  // not rolled back
}

TEST_F(review_prompt, after_delete_all_the_count_starts_over) {
  store().set_int(keys::TimesLanched, 9);
  store().delete_all();
  launch();
  EXPECT_EQ(log(), std::vector<std::string>{"launchCount1"});
  EXPECT_TRUE(review.calls.empty());
}

TEST_F(review_prompt, a_count_at_its_top_stays_there) {
  for (const std::int32_t stored : {INT32_MAX - 1, INT32_MAX}) {
    store().set_int(keys::TimesLanched, stored);
    launch();
    EXPECT_EQ(store().get_int(keys::TimesLanched), INT32_MAX) << stored;
    EXPECT_EQ(first<StoreReviewManager>().launchCount, INT32_MAX) << stored;
  }
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The break comes when the title starts after a run was entered, once per
// run: not on a title reached from the side screens, nor twice for one run.
TEST_F(review_prompt, the_title_after_a_run_is_a_natural_break) {
  const std::string title =
      scene_of({R"({"name": "Break", "components": [{"class": "reviewbreak"}]})"});
  const std::string run = scene_of({R"({"name": "Mark", "components": [{"class": "playedrun"}]})"});
  load("title", title);
  frames();
  EXPECT_EQ(review.breaks, 0) << "a launch is no break";
  load("stage", run);
  frames();
  EXPECT_EQ(review.breaks, 0) << "nor is the run itself";
  load("title", title);
  frames();
  EXPECT_EQ(review.breaks, 1);
  load("pet", scene_of({game_test::label_entity("Pet")}));
  frames();
  load("title", title);
  frames();
  EXPECT_EQ(review.breaks, 1);
}

}  // namespace
}  // namespace game
