// The local services on their own: the simulated advert network and its
// screen, the review dialog, and the ranking board in ranking.db.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/services/local_ads.h"
#include "platform/services/local_ranking.h"
#include "platform/services/local_review.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Plays a scene's part against the advert, review and ranking services and checks what they
// report. Advert answers reach a recorder, which turns each callback into a line of text, so a
// test can compare a whole history and its order at once. Time moves only by tick(), and answers
// that have come due are collected with deliver(), so a test calls both before it reads a result.
// Review answers are read from the objects that the request and launch calls return. Ranking tests
// work in a folder of their own, so that a second board can read what the first one wrote.
struct recorder : ads_listener {
  std::vector<std::string> heard;
  void on_initialized() override { heard.push_back("initialized"); }
  void on_init_failed(const std::string& c, const std::string&) override {
    heard.push_back("init-failed " + c);
  }
  void on_loaded(const std::string& u) override { heard.push_back("loaded " + u); }
  void on_load_failed(const std::string& u, const std::string& c, const std::string&) override {
    heard.push_back("load-failed " + u + " " + c);
  }
  void on_show_start(const std::string& u) override { heard.push_back("show-start " + u); }
  void on_show_click(const std::string& u) override { heard.push_back("show-click " + u); }
  void on_show_complete(const std::string& u, show_completion s) override {
    // Indexed by the enum's value, so the order here must follow that of show_completion, and a
    // value past the third would read beyond the array.
    const char* names[] = {"COMPLETED", "SKIPPED", "UNKNOWN"};
    heard.push_back("show-complete " + u + " " + names[static_cast<int>(s)]);
  }
  void on_show_failed(const std::string& u, const std::string& c, const std::string&) override {
    heard.push_back("show-failed " + u + " " + c);
  }
};

// Real time passes in frames of 0.1 s, each delivering what is due.
void pass(local_ads& ads, double seconds) {
  // The small slack absorbs rounding. Ten additions of 0.1 give slightly less than 1.0, so without
  // it pass(ads, 1.0) would run an eleventh frame.
  for (double t = 0; t < seconds - 1e-9; t += 0.1) {
    // Time moves first, so an answer that falls due in this frame is also heard in it.
    ads.tick(0.1);
    ads.deliver();
  }
}

// A tap is the release alone: no press comes before it.
input_events tap_at(float x, float y) {
  input_events ev;
  ev.pointer_up = true;
  ev.pointer = {x, y};
  return ev;
}

// Simulation has to be switched on: with default options the network gives no answers of its own.
ads_options simulated() {
  ads_options o;
  o.simulate = true;
  return o;
}

TEST(LocalAds, InitialiseLoadAndWatchToTheEnd) {
  local_ads ads(simulated());
  recorder r;
  ads.initialize("game", true, &r);
  // Loading is asked for while initialisation is still pending. That is allowed once initialize()
  // has been called, and the two answers keep their order.
  ads.load("Rewarded_Android", &r);
  ads.deliver();
  EXPECT_TRUE(r.heard.empty());  // nothing before its delay
  pass(ads, 2.0);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"initialized", "loaded Rewarded_Android"}));

  ads.show("Rewarded_Android", &r);
  ads.deliver();
  EXPECT_TRUE(ads.active());
  frame_view view;
  ads.draw(view);
  EXPECT_FALSE(view.items.empty());
  // A tap on the advert's body is reported as a click and leaves the advert open.
  ads.handle(tap_at(640, 300));  // on the advert
  pass(ads, 5.0);
  // The same spot serves as Skip and as Close. Only the time already watched decides whether the
  // show ends as COMPLETED or SKIPPED.
  ads.handle(tap_at(1280 - 100, 50));  // Close, once the countdown has run
  ads.deliver();
  EXPECT_FALSE(ads.active());
  EXPECT_EQ(r.heard,
            (std::vector<std::string>{"initialized", "loaded Rewarded_Android",
                                      "show-start Rewarded_Android", "show-click Rewarded_Android",
                                      "show-complete Rewarded_Android COMPLETED"}));
  // The call log holds what was asked, with its arguments, and none of the answers.
  EXPECT_EQ(ads.take_calls(),
            (std::vector<std::string>{"initialize game test=true", "load Rewarded_Android",
                                      "show Rewarded_Android"}));
}

TEST(LocalAds, SkipBeforeTheEndAndShowingAgainNeedsANewLoad) {
  local_ads ads(simulated());
  recorder r;
  ads.initialize("game", false, &r);
  ads.load("U", &r);
  pass(ads, 2.0);
  ads.show("U", &r);
  // One second is short of the countdown, so the tap that follows counts as a skip.
  pass(ads, 1.0);
  ads.handle(tap_at(1280 - 100, 50));  // Skip
  ads.deliver();
  // A show uses up its load even when it is skipped, so this second one is refused.
  ads.show("U", &r);
  ads.deliver();
  EXPECT_EQ(r.heard.back(), "show-failed U NOT_READY");
  EXPECT_EQ(r.heard[r.heard.size() - 2], "show-complete U SKIPPED");
}

TEST(LocalAds, NamedFailures) {
  {
    local_ads ads(simulated());
    recorder r;
    // Neither call needs time to fail: both refusals arrive at the next deliver() without a tick,
    // in the order of the calls.
    ads.show("U", &r);  // before initialisation
    ads.load("U", &r);
    ads.deliver();
    EXPECT_EQ(r.heard, (std::vector<std::string>{"show-failed U NOT_INITIALIZED",
                                                 "load-failed U NOT_INITIALIZED"}));
  }
  {
    ads_options o = simulated();
    // A rate of zero leaves nothing to chance: the load has to fail.
    o.fill_rate = 0.0;
    local_ads ads(o);
    recorder r;
    ads.initialize("game", false, &r);
    ads.load("U", &r);
    pass(ads, 2.0);
    EXPECT_EQ(r.heard.back(), "load-failed U NO_FILL");
  }
  {
    ads_options o = simulated();
    o.fail_init = true;
    local_ads ads(o);
    recorder r;
    ads.initialize("game", false, &r);
    pass(ads, 1.0);
    EXPECT_EQ(r.heard, (std::vector<std::string>{"init-failed INTERNAL_ERROR"}));
  }
}

TEST(LocalAds, AListenerThatLeftHearsNothingButTheNetworkStaysReady) {
  local_ads ads(simulated());
  recorder r;
  ads.initialize("game", false, &r);
  ads.load("U", &r);
  // Both requests are still pending here, so their answers come due with nobody to hear them.
  // Calling into a listener whose scene has ended would touch a dead object.
  ads.forget(&r);  // its scene ends before the answers come
  pass(ads, 2.0);
  // One more answer, queued by hand after the listener left, must not reach it either.
  ads.queue({ads_event::kind::initialized, "", "", "", {}});
  ads.deliver();
  EXPECT_TRUE(r.heard.empty());
  // The next scene's controller finds the network initialised and the unit loaded.
  recorder next;
  // This listener has neither initialised nor loaded, so the show can start only if the network
  // itself kept that state.
  ads.show("U", &next);
  ads.deliver();
  EXPECT_EQ(next.heard, (std::vector<std::string>{"show-start U"}));
}

TEST(LocalAds, HeadlessAnswersNothingByItself) {
  local_ads ads;  // not simulated
  recorder r;
  ads.initialize("game", false, &r);
  ads.load("U", &r);
  ads.show("U", &r);
  // Far longer than the two seconds in which a simulated network answers, so silence here is not
  // just a delay.
  pass(ads, 10.0);
  EXPECT_TRUE(r.heard.empty());
  EXPECT_FALSE(ads.active());
}

TEST(LocalReview, SimulatedRequestThenDialog) {
  review_options o;
  o.simulate = true;
  local_review review(o);
  review.create_manager();
  auto request = review.request_flow();
  // No time has passed yet, so this delivery must leave the request open.
  review.deliver();
  EXPECT_FALSE(request->done);
  review.tick(1.0);
  review.deliver();
  ASSERT_TRUE(request->done);
  EXPECT_EQ(request->error, "");
  // The finished request's info is what entitles the launch; a text from elsewhere is refused with
  // INVALID_REQUEST.
  auto launch = review.launch_flow(request->info);
  EXPECT_TRUE(review.active());
  review.handle(tap_at(640, 450));  // "Not now"
  review.deliver();
  EXPECT_TRUE(launch->done);
  // Declining is a normal end of the flow, not an error.
  EXPECT_EQ(launch->error, "");
  EXPECT_FALSE(review.active());
  EXPECT_EQ(review.take_calls(), (std::vector<std::string>{"create", "request", "launch"}));
}

TEST(LocalReview, FailuresHaveNames) {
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

class RankingTest : public testing::Test {
 protected:
  // The test's name keeps the folders of two tests apart within one run.
  fs::path dir =
      fs::temp_directory_path() /
      ("aliftaxi-ranking-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::vector<std::string> logged;
  std::function<void(const std::string&)> log = [this](const std::string& l) {
    logged.push_back(l);
  };
  void SetUp() override {
    // The seed can repeat between runs, so leftovers of an interrupted run are cleared before the
    // folder is made.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(RankingTest, KeepsEveryScoreAcrossRunsAndListsTheTopTenBestFirst) {
  {
    // The inner block destroys this board before the next one opens, so the scores seen later must
    // come from the file.
    local_ranking board(dir.string(), log, true);
    // Eleven different scores, one more than the list shows, so the lowest, 1, has to drop out.
    for (int s : {5, 50, 37, 250, 1, 2, 3, 4, 6, 7, 8}) board.submit_and_show(0, s);
  }
  local_ranking again(dir.string(), log, true);
  again.submit_and_show(0, 37);
  const auto top = again.top(0, 10);
  ASSERT_EQ(top.size(), 10u);
  std::vector<std::int64_t> scores;
  for (const auto& e : top) scores.push_back(e.score);
  // A score the board holds is kept once: sent again, it is marked as the newest.
  EXPECT_EQ(scores, (std::vector<std::int64_t>{250, 50, 37, 8, 7, 6, 5, 4, 3, 2}));
  // 37 stands third, after 250 and 50, and carries the id of the latest submission.
  EXPECT_EQ(top[2].id, again.sent().back().id);
  EXPECT_FALSE(top[0].date.empty());
  EXPECT_TRUE(again.active());
  frame_view view;
  again.draw(view);
  bool marked = false;
  for (const auto& item : view.items) marked = marked || item.text == "new";
  EXPECT_TRUE(marked);
  again.handle(tap_at(640, 620));  // Close
  EXPECT_FALSE(again.active());
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(again.top(1, 10).size(), 0u);  // boards apart
}

TEST_F(RankingTest, ADamagedFileIsSetAsideLoggedAndANewOneKeepsTheScores) {
  {
    // The block closes the stream, so all 4096 bytes are on disk before a board opens the file.
    std::ofstream f(dir / "ranking.db", std::ios::binary);
    f << std::string(4096, '\x5a');
  }
  {
    local_ranking board(dir.string(), log, false);
    // The damage is noticed on construction, before any score is sent, and reported once.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("ranking.db"), std::string::npos);
    board.submit_and_show(0, 12);
    EXPECT_EQ(board.sent().size(), 1u);
    EXPECT_EQ(board.top(0, 10).size(), 1u);
    EXPECT_FALSE(board.active());  // headless: no board on screen
  }
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("ranking.db.damaged-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fs::file_size(aside[0]), 4096u);  // nothing of it lost
  // Opening the folder again finds the score in the new file. The log does not grow, so the
  // replacement reads as sound.
  EXPECT_EQ(local_ranking(dir.string(), log, false).top(0, 10).size(), 1u);
  EXPECT_EQ(logged.size(), 1u);
}

}  // namespace
}  // namespace engine
