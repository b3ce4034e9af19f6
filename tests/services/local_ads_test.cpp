// The simulated advert network and its screen: answers after their delays,
// named failures, listeners that left, and a headless network that answers
// nothing by itself.
#include "platform/services/local_ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/player_input.h"

namespace engine {
namespace {

using services_test::tap_at;

// The tests drive the simulated advert network by hand and compare the answers it gives, written
// as strings in the order they arrive. Requests are made first, ticks move the network's clock,
// and deliver hands what is due to the listener; an answer is never expected before a deliver. The
// recorder keeps the error code of a failure but drops its message, so the tests do not depend on
// wording. Taps stand in for the player while an advert is showing.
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
    // Indexed by the enum's numeric value, so the names must stay in the order of show_completion.
    const char* names[] = {"COMPLETED", "SKIPPED", "UNKNOWN"};
    heard.push_back("show-complete " + u + " " + names[static_cast<int>(s)]);
  }
  void on_show_failed(const std::string& u, const std::string& c, const std::string&) override {
    heard.push_back("show-failed " + u + " " + c);
  }
};

// Real time passes in frames of 0.1 s, each delivering what is due.
void pass(local_ads& ads, double seconds) {
  // The small tolerance absorbs rounding: ten additions of 0.1 give slightly less than 1.0, and
  // without it pass(ads, 1.0) would run an eleventh frame.
  for (double t = 0; t < seconds - 1e-9; t += 0.1) {
    ads.tick(0.1);
    ads.deliver();
  }
}

ads_options simulated() {
  ads_options o;
  o.simulate = true;
  return o;
}

TEST(local_ads, initialise_load_and_watch_to_the_end) {
  local_ads ads(simulated());
  recorder r;
  ads.initialize("game", true, &r);
  // The load is requested before initialisation has been answered, which is allowed: both answers
  // arrive, initialisation first.
  ads.load("Rewarded_Android", &r);
  ads.deliver();
  EXPECT_TRUE(r.heard.empty());  // nothing before its delay
  pass(ads, 2.0);
  EXPECT_EQ(r.heard, (std::vector<std::string>{"initialized", "loaded Rewarded_Android"}));

  ads.show("Rewarded_Android", &r);
  // Starting an advert needs no tick, only a deliver.
  ads.deliver();
  EXPECT_TRUE(ads.active());
  frame_view view;
  ads.draw(view);
  EXPECT_FALSE(view.items.empty());
  ads.handle(tap_at(640, 300));  // on the advert
  pass(ads, 5.0);
  // The same spot skips the advert while the countdown runs, so the 5 seconds passed before this
  // tap are what make the result COMPLETED.
  ads.handle(tap_at(1280 - 100, 50));  // Close, once the countdown has run
  ads.deliver();
  EXPECT_FALSE(ads.active());
  EXPECT_EQ(r.heard,
            (std::vector<std::string>{"initialized", "loaded Rewarded_Android",
                                      "show-start Rewarded_Android", "show-click Rewarded_Android",
                                      "show-complete Rewarded_Android COMPLETED"}));
  // The log holds the requests made to the network, in call order, and not the taps or the
  // answers.
  EXPECT_EQ(ads.take_calls(),
            (std::vector<std::string>{"initialize game test=true", "load Rewarded_Android",
                                      "show Rewarded_Android"}));
}

TEST(local_ads, skip_before_the_end_and_showing_again_needs_a_new_load) {
  local_ads ads(simulated());
  recorder r;
  ads.initialize("game", false, &r);
  ads.load("U", &r);
  pass(ads, 2.0);
  ads.show("U", &r);
  pass(ads, 1.0);
  ads.handle(tap_at(1280 - 100, 50));  // Skip
  ads.deliver();
  // The skipped advert has used up the load, so this second show must fail.
  ads.show("U", &r);
  ads.deliver();
  EXPECT_EQ(r.heard.back(), "show-failed U NOT_READY");
  // The skip's completion is the last entry but one, ahead of the refused show.
  EXPECT_EQ(r.heard[r.heard.size() - 2], "show-complete U SKIPPED");
}

TEST(local_ads, named_failures) {
  {
    local_ads ads(simulated());
    recorder r;
    ads.show("U", &r);  // before initialisation
    ads.load("U", &r);
    // Both refusals are queued and need no time to pass, so one deliver hands them over in call
    // order.
    ads.deliver();
    EXPECT_EQ(r.heard, (std::vector<std::string>{"show-failed U NOT_INITIALIZED",
                                                 "load-failed U NOT_INITIALIZED"}));
  }
  {
    ads_options o = simulated();
    // A fill rate of zero makes the load fail although initialisation succeeds, so only the last
    // answer is compared.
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
    // Comparing the whole list also proves that no "initialized" follows the failure.
    EXPECT_EQ(r.heard, (std::vector<std::string>{"init-failed INTERNAL_ERROR"}));
  }
}

TEST(local_ads, a_listener_that_left_hears_nothing_but_the_network_stays_ready) {
  local_ads ads(simulated());
  recorder r;
  ads.initialize("game", false, &r);
  ads.load("U", &r);
  // Forgetting the listener drops only its answers; the pending initialisation and load still run
  // to completion.
  ads.forget(&r);  // its scene ends before the answers come
  pass(ads, 2.0);
  // An event queued by hand after the listener left must not reach it either.
  ads.queue({ads_event::kind::initialized, "", "", "", {}});
  ads.deliver();
  EXPECT_TRUE(r.heard.empty());
  // The next scene's controller finds the network initialised and the unit loaded.
  recorder next;
  // This listener never called initialize or load, so a started show proves that readiness belongs
  // to the network and not to the listener.
  ads.show("U", &next);
  ads.deliver();
  EXPECT_EQ(next.heard, (std::vector<std::string>{"show-start U"}));
}

TEST(local_ads, headless_answers_nothing_by_itself) {
  local_ads ads;  // not simulated
  recorder r;
  ads.initialize("game", false, &r);
  ads.load("U", &r);
  ads.show("U", &r);
  // Ten seconds is well beyond the two in which the simulated network answers both requests, so
  // silence here is not just a pending delay.
  pass(ads, 10.0);
  EXPECT_TRUE(r.heard.empty());
  EXPECT_FALSE(ads.active());
}

}  // namespace
}  // namespace engine
