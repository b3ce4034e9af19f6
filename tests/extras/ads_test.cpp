// The advert controller against a fake advertising service: initialization,
// loading, the show button, grants at the 998 limit, and what it ignores.
#include "extras/ads.h"

#include <string>
#include <vector>

#include "extras/fakes.h"
#include "shell/keys.h"

namespace game {
namespace {

using engine::show_completion;
using game_test::label_entity;
using game_test::scene_of;

// The tests play the service's part: they read the requests recorded in `ads` and call its
// listener directly, so no callback arrives unless a test makes it.
class adverts : public testing::extras_test {
 protected:
  // The button starts unpressable, and the controller is given no ad unit, so its own default is
  // the one in use. `extra` is one more entity as JSON; empty adds none.
  void load_title(const std::string& extra = "") {
    std::vector<std::string> es = {
        R"({"name": "AdButton", "ui": {"size": [300, 70]}, "label": {"text": "Watch"}, "button": {"pressable": false}})",
        R"({"name": "Adverts", "components": [{"class": "voreladsshown", "_showAdButton": "@AdButton", "_myGameIdAndroid": "1234567"}]})"};
    if (!extra.empty()) es.push_back(extra);
    load("title", scene_of(es));
  }
  voreladsshown& controller() { return first<voreladsshown>(); }
  bool pressable() { return named("AdButton").button()->pressable; }
  void complete(const std::string& unit, show_completion state) {
    // A failed ASSERT leaves only this helper, not the test that called it, but it keeps a null
    // listener from being used.
    ASSERT_NE(ads.listener, nullptr);
    ads.listener->on_show_complete(unit, state);
  }
};

TEST_F(adverts, start_initializes_loads_and_drops_an_old_grant) {
  shared<game::voreladsshown_state>().playtokenad =
      true;  // earned in a scene without a token display
  load_title();
  frames();
  // The whole list is compared, so initialization must come before the load, and nothing may be
  // shown at the start.
  EXPECT_EQ(ads.take(),
            (std::vector<std::string>{"initialize 1234567 test=false", "load Rewarded_Android"}));
  EXPECT_EQ(controller()._adUnitId, "Rewarded_Android");
  EXPECT_FALSE(shared<game::voreladsshown_state>().playtokenad);  // that grant is lost
  EXPECT_EQ(log(), std::vector<std::string>{"Loading Ad: Rewarded_Android"});
}

TEST_F(adverts, unit_in_use_is_the_one_the_scene_gives) {
  load(
      "title",
      scene_of(
          {R"({"name": "Adverts", "components": [{"class": "voreladsshown", "_androidAdUnitId": "Rewarded_Test"}]})"}));
  frames();
  EXPECT_EQ(controller()._adUnitId, "Rewarded_Test");
  EXPECT_EQ(ads.take().back(), "load Rewarded_Test");
  ads.listener->on_loaded("Rewarded_Test");  // no show button in this scene: only the log line
  EXPECT_EQ(log().back(), "Ad Loaded: Rewarded_Test");
}

TEST_F(adverts, show_button_works_once_its_own_unit_has_loaded) {
  load_title();
  frames();
  // Drops the requests made at the start, so the later comparison sees only the show. The log is
  // not emptied, which is why its first line appears in the final check.
  ads.take();
  ads.listener->on_loaded("Interstitial_Android");  // another unit only logs
  EXPECT_FALSE(pressable());
  EXPECT_FALSE(rt->press(named("AdButton")));

  ads.listener->on_loaded("Rewarded_Android");
  ads.listener->on_loaded("Rewarded_Android");  // loaded again: still one handler
  EXPECT_TRUE(pressable());
  EXPECT_TRUE(rt->press(named("AdButton")));
  // One press gives one show request although the unit was reported loaded twice; a handler added
  // per load would give two.
  EXPECT_EQ(ads.take(), std::vector<std::string>{"show Rewarded_Android"});
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "Loading Ad: Rewarded_Android", "Ad Loaded: Interstitial_Android",
                       "Ad Loaded: Rewarded_Android", "Ad Loaded: Rewarded_Android"}));
}

TEST_F(adverts, completed_advert_grants_up_to_the_limit) {
  struct row {
    std::int32_t tokens;
    bool grant;
  };
  // The limit applies to the count before the grant: 998 still gets one, 999 does not.
  for (row r : {row{0, true}, row{998, true}, row{999, false}}) {
    SCOPED_TRACE(r.tokens);
    load_title();
    frames();
    ads.take();
    log();
    // Stored after the controller has started, so its `playtoken` can match below only if it reads
    // the store again when the advert completes.
    store().set_int(keys::playtoken, r.tokens);
    complete("Rewarded_Android", show_completion::completed);
    EXPECT_EQ(shared<game::voreladsshown_state>().playtokenad, r.grant);
    EXPECT_EQ(controller().playtoken, r.tokens);
    EXPECT_EQ(log(),
              std::vector<std::string>{"広告の表示成功"});  // and the reload, whatever the count
    EXPECT_EQ(ads.take(), std::vector<std::string>{"load Rewarded_Android"});
    // The flag is shared state that outlives the scene. Lowering it here starts the next row clean
    // whether or not the controller does so itself.
    shared<game::voreladsshown_state>().playtokenad = false;
  }
}

TEST_F(adverts, skipped_unknown_or_other_unit_completions_do_nothing) {
  load_title();
  frames();
  ads.take();
  log();
  // Five tokens are far below the limit, so a missing grant can only be due to the completion's
  // state or unit.
  store().set_int(keys::playtoken, 5);
  complete("Rewarded_Android", show_completion::skipped);
  complete("Rewarded_Android", show_completion::unknown);
  complete("Banner_Android", show_completion::completed);
  EXPECT_FALSE(shared<game::voreladsshown_state>().playtokenad);
  EXPECT_TRUE(log().empty());
  EXPECT_TRUE(ads.take().empty());
}

TEST_F(adverts, grant_reaches_the_token_display_in_the_next_frame) {
  // The token display is what turns the flag into tokens, and the label entity serves as its own
  // display through "@Tokens".
  load_title(label_entity("Tokens", R"({"class": "tokenmanager", "token": "@Tokens"})"));
  store().set_int(keys::playtoken, 998);
  frames();
  complete("Rewarded_Android", show_completion::completed);
  // Completion only raises the flag; this frame adds the tokens and lowers it. The grant is 5, and
  // 998 + 5 = 1003 is not cut back to the limit.
  frames();
  EXPECT_EQ(store().get_int(keys::playtoken), 1003);
  EXPECT_FALSE(shared<game::voreladsshown_state>().playtokenad);
}

TEST_F(adverts, failures_are_logged_in_the_services_words) {
  load_title();
  frames();
  // Empties the start-up log line, so the comparison below covers only the callbacks made here.
  log();
  ads.take();
  ads.listener->on_init_failed("INTERNAL_ERROR", "no network");
  ads.listener->on_load_failed("Rewarded_Android", "NO_FILL", "nothing to show");
  ads.listener->on_show_failed("Rewarded_Android", "VIDEO_PLAYER_ERROR", "decoder");
  ads.listener->on_initialized();
  ads.listener->on_show_start("Rewarded_Android");
  ads.listener->on_show_click("Rewarded_Android");
  // Six callbacks give four lines: the start of a show and a click on it are accepted silently.
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "Advertising service initialization failed: INTERNAL_ERROR - no network",
                       "Error loading Ad Unit Rewarded_Android: NO_FILL - nothing to show",
                       "Error showing Ad Unit Rewarded_Android: VIDEO_PLAYER_ERROR - decoder",
                       "Advertising service initialization complete."}));
  EXPECT_TRUE(ads.take().empty());  // no retry
}

TEST_F(adverts, removal_forgets_the_listener_and_unbinds_the_button) {
  load_title();
  frames();
  // The button needs a bound handler first, or the press at the end would prove nothing about
  // unbinding.
  ads.listener->on_loaded("Rewarded_Android");
  // Taken before the removal, while the controller can still be looked up. Afterwards only its
  // address is compared.
  voreladsshown* gone = &controller();
  named("Adverts").remove();
  // The removal is carried out in a frame, so the service is told to forget the listener during
  // this call.
  frames();
  EXPECT_EQ(ads.forgotten, std::vector<engine::ads_listener*>{gone});
  ads.take();
  // The result of the press is not checked; what counts is that no show request follows.
  rt->press(named("AdButton"));
  EXPECT_TRUE(ads.take().empty());
}

TEST_F(adverts, adcall_and_adset_talk_without_listening) {
  load(
      "shop",
      scene_of(
          {R"({"name": "Call", "components": [{"class": "adcall"}, {"class": "adset", "gameId": "7654321"}]})"}));
  // The frames let `adset` send its initialization before the operation runs, which fixes the
  // order expected below. Both use the forms without a listener, so the fake still holds none.
  frames();
  run_op<adcall>("callad");
  EXPECT_EQ(ads.take(), (std::vector<std::string>{"initialize 7654321 short",
                                                  "show Rewarded_Android nolistener"}));
  EXPECT_EQ(ads.listener, nullptr);
}

TEST_F(adverts, without_an_advertising_service_nothing_happens) {
  // Replaces the fakes before the scene loads, so the controller starts with no service at all and
  // must do without one, down to leaving the log empty.
  rt->set_services(engine::services{});
  load_title();
  frames();
  EXPECT_TRUE(log().empty());
  EXPECT_FALSE(pressable());
}

}  // namespace
}  // namespace game
