// With no tokens a paying press still does nothing, and the hint beside the
// button says so and leads to the advert; a press that spends the last token
// says nothing. Likewise the ranking's send with nothing to send.
#include <gtest/gtest.h>

#include <string>

#include "extras/ads.h"
#include "extras/fakes.h"
#include "platform/runtime/services.h"

namespace {

class token_hint : public game::testing::real_scene_test {
 protected:
  void SetUp() override {
    runtime_test::SetUp();
    make_runtime(5, 9);
    rt->set_services(engine::services{&ads, nullptr, &ranking});
  }
  // A tap (press and release) at the middle of an entity, as the window gives it.
  void tap(const std::string& name) {
    engine::entity* e = rt->find_by_name(name);
    ASSERT_NE(e, nullptr) << name;
    tap_at(engine::canvas_rect(*e).center());
  }
  void tap_at(engine::vec2 at) {
    engine::input_events ev;
    ev.pointer_down = ev.pointer_up = true;
    ev.pointer = at;
    rt->set_input(ev);
    frames(1);
  }
  game::testing::fake_ads ads;
  game::testing::fake_ranking ranking;
};

TEST_F(token_hint, no_tokens_the_press_does_nothing_and_the_hint_leads_to_the_advert) {
  rt->store().set_int("playtoken", 0);
  load_scene("title");
  frames(2);
  ASSERT_NE(ads.listener, nullptr);
  ads.listener->on_loaded("Rewarded_Android");  // the advert button is ready
  frames(1);
  EXPECT_FALSE(active("TokenHint"));
  tap("card9comseanButton");
  frames(1);
  EXPECT_EQ(rt->scene_name(), "title");  // nothing loaded, nothing spent
  EXPECT_EQ(rt->store().get_int("playtoken"), 0);
  EXPECT_TRUE(active("TokenHint"));
  EXPECT_EQ(rt->find_by_name("TokenHintText")->label()->text,
            "No tokens left: watch an advert for more");
  ads.take();
  tap("TokenHintButton");
  EXPECT_EQ(ads.take(), (std::vector<std::string>{"show Rewarded_Android"}));
  EXPECT_FALSE(active("TokenHint"));
}

TEST_F(token_hint, a_tap_elsewhere_hides_it_and_a_press_that_spends_the_last_token_shows_none) {
  rt->store().set_int("playtoken", 0);
  load_scene("title");
  frames(2);
  tap("card9comseanButton");
  EXPECT_TRUE(active("TokenHint"));
  tap_at({640, 700});  // nothing there
  EXPECT_FALSE(active("TokenHint"));

  rt->store().set_int("playtoken", 1);
  frames(1);
  tap("card9comseanButton");
  EXPECT_FALSE(active("TokenHint"));
  frames(1);
  EXPECT_EQ(rt->scene_name(), "mainstage");
  EXPECT_EQ(rt->store().get_int("playtoken"), 0);
}

// The hint answers the tap the runtime pressed: a touch that went down off
// the button and lifts over it presses nothing, so shows nothing.
TEST_F(token_hint, a_touch_that_began_off_the_button_shows_no_hint) {
  rt->store().set_int("playtoken", 0);
  load_scene("title");
  frames(2);
  engine::input_events down, up;
  down.pointer_down = down.pointer_held = true;
  down.pointer = {640, 700};
  up.pointer_up = true;
  up.pointer = engine::canvas_rect(*rt->find_by_name("card9comseanButton")).center();
  rt->set_input(down);
  frames(1);
  rt->set_input(up);
  frames(1);
  EXPECT_FALSE(active("TokenHint"));
  tap("card9comseanButton");
  EXPECT_TRUE(active("TokenHint"));
}

TEST_F(token_hint, every_paying_button_has_one) {
  struct where {
    const char* scene;
    const char* button;
  };
  rt->store().set_int("playtoken", 0);
  for (const where w : {where{"select", "asakusaButton"}, where{"taxi", "asakusaButton"}}) {
    SCOPED_TRACE(w.scene);
    load_scene(w.scene);
    frames(2);
    tap(w.button);
    EXPECT_EQ(rt->scene_name(), w.scene);
    EXPECT_TRUE(active(std::string(w.button)));
    engine::entity* hint = rt->find_by_name(w.button)->child("TokenHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->active());
    tap("TokenHintButton");  // the adverts are on the title screen
    frames(1);
    EXPECT_EQ(rt->scene_name(), "title");
  }
}

TEST_F(token_hint, send_with_nothing_to_send_says_play_the_shooter_first) {
  load_scene("ranking");
  frames(2);
  tap("SendButton");
  EXPECT_TRUE(ranking.scores.empty());
  EXPECT_TRUE(active("NothingToSend"));
  EXPECT_EQ(rt->find_by_name("NothingToSend")->label()->text, "Play the letter shooter first");
  rt->store().set_float("Time", 37.9f);
  load_scene("ranking");  // the button reads the best when it starts
  frames(2);
  tap("SendButton");
  EXPECT_FALSE(active("NothingToSend"));
  ASSERT_EQ(ranking.scores.size(), 1u);
  EXPECT_EQ(ranking.scores[0].score, 37);
  EXPECT_EQ(ranking.asked, 1);  // the first send asks the player's name
  ranking.named = true;
  tap("SendButton");
  EXPECT_EQ(ranking.asked, 1);  // once
  tap("NameButton");
  EXPECT_EQ(ranking.asked, 2);  // and again when asked for
  EXPECT_EQ(rt->find_by_name("NameLine")->label()->text, "Name: Player");
}

}  // namespace
