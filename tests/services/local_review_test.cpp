// The review dialog on its own: a simulated request, then the dialog, and
// failures named as the platforms name them.
#include "platform/services/local_review.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/player_input.h"

namespace engine {
namespace {

using services_test::back_key;
using services_test::tap_at;

// The launch waits for the game's next natural break; then the dialog shows.
TEST(local_review, simulated_request_then_dialog_at_the_next_natural_break) {
  review_options o;
  o.simulate = true;
  local_review review(o);
  review.create_manager();
  auto request = review.request_flow();
  review.deliver();
  EXPECT_FALSE(request->done);
  review.tick(1.0);
  review.deliver();
  ASSERT_TRUE(request->done);
  EXPECT_EQ(request->error, "");
  auto launch = review.launch_flow(request->info);
  review.tick(60.0);
  review.deliver();
  EXPECT_FALSE(review.active()) << "no dialog before the player has played";
  EXPECT_FALSE(launch->done);
  review.natural_break();  // back at the title after a run
  EXPECT_TRUE(review.active());
  review.natural_break();
  EXPECT_TRUE(review.active());
  review.handle(tap_at(640, 450));  // "Not now"
  review.deliver();
  EXPECT_TRUE(launch->done);
  EXPECT_EQ(launch->error, "");
  EXPECT_FALSE(review.active());
  EXPECT_EQ(review.take_calls(), (std::vector<std::string>{"create", "request", "launch"}));
}

// A rating leads somewhere a desktop has: the store page opens once; "Not
// now" and Escape open nothing.
TEST(local_review, a_rating_opens_the_store_page) {
  struct answer {
    input_events input;
    int opened;
  };
  for (const answer& a :
       {answer{tap_at(540, 360), 1}, answer{tap_at(640, 450), 0}, answer{back_key(), 0}}) {
    int opened = 0;
    review_options o;
    o.simulate = true;
    o.open_store_page = [&opened] { ++opened; };
    local_review review(o);
    review.create_manager();
    auto request = review.request_flow();
    review.tick(1.0);
    review.deliver();
    auto launch = review.launch_flow(request->info);
    review.natural_break();
    ASSERT_TRUE(review.active());
    review.handle(a.input);
    review.deliver();
    EXPECT_TRUE(launch->done);
    EXPECT_EQ(opened, a.opened);
  }
}

TEST(local_review, failures_have_names) {
  review_options o;
  o.simulate = true;
  local_review review(o);
  auto request = review.request_flow();  // no manager made
  auto launch = review.launch_flow("not from a request");
  review.tick(1.0);
  review.deliver();
  EXPECT_EQ(request->error, "NO_MANAGER");
  EXPECT_EQ(launch->error, "INVALID_REQUEST");
}

}  // namespace
}  // namespace engine
