// Token displays, paying and free loaders, restart and the end-of-run flag.
#include <string>

#include "game_fixture.h"
#include "shell/keys.h"
#include "shell/loaders.h"
#include "shell/playtokenad.h"
#include "shell/register_shell.h"
#include "shell/resultbutton.h"
#include "shell/tokendisplays.h"

namespace game {
namespace {

using game_test::label_entity;
using game_test::scene_of;

// Builds its scenes from loader_table itself, so a row added there is covered by the loops below
// without a change here. The advert tests derive from it too.
class tokens : public game_test::scene_test {
 protected:
  const engine::registry& classes() const override {
    return game_test::classes_of<&register_shell>();
  }
  // Every scene a loader reaches, each with a marker entity of its name.
  void write_all_targets() {
    // A row with an empty scene is the restart, which loads whatever scene is active and so needs
    // no file.
    for (const loader_row& row : loader_table)
      if (!row.scene.empty())
        scene_file(std::string(row.scene),
                   scene_of({label_entity("In " + std::string(row.scene))}));
  }
  // One entity per row, named after its class so that press() can find it by that name. Rows that
  // show a loading text also get a uiText reference to the Caption label; the others have no such
  // field.
  std::string loaders_scene() {
    std::vector<std::string> es;
    for (const loader_row& row : loader_table) {
      std::string cls(row.cls);
      std::string extra =
          row.action == before_load::loading_text ? R"(, "uiText": "@Caption")" : "";
      es.push_back(R"({"name": ")" + cls + R"(", "components": [{"class": ")" + cls + "\"" + extra +
                   "}]}");
    }
    es.push_back(label_entity("Caption"));
    return scene_of(es);
  }
  // Succeeds even when the loader refuses for want of a token, so it proves only that the
  // operation ran. A scene change shows after the next frames(), which is why the tests call it
  // before they look at scene_name().
  void press(const std::string& loader) {
    ASSERT_TRUE(rt->run_op(*named(loader).components().front(), "LoadingNewScene"));
  }
};

TEST_F(tokens, first_launch_only_tokenmanager_grants_ten) {
  write_all_targets();
  load("start",
       scene_of({label_entity("Count", R"({"class": "datamanager", "token": "@Count"})"),
                 R"({"name": "card9comsean", "components": [{"class": "card9comsean"}]})"}));
  frames(3);
  EXPECT_EQ(text_of("Count"), "Token:0");
  EXPECT_FALSE(store().has(keys::playtoken));  // datamanager writes nothing
  press("card9comsean");
  frames();
  EXPECT_EQ(rt->scene_name(), "start");  // no token, no load

  // The store is still the one from above and has no token count yet, so this counts as a first
  // launch for tokenmanager too.
  load("start2",
       scene_of({label_entity("Count", R"({"class": "tokenmanager", "token": "@Count"})")}));
  frames();
  EXPECT_EQ(text_of("Count"), "Token:10");
  EXPECT_EQ(store().get_int(keys::playtoken), 10);
}

TEST_F(tokens, every_loader_reaches_its_scene_and_only_paying_ones_spend) {
  write_all_targets();
  for (const loader_row& row : loader_table) {
    if (row.scene.empty()) continue;  // restart: below
    SCOPED_TRACE(std::string(row.cls));
    // The previous row's press left the hub, so it is loaded again for each row, and the count is
    // put back to 5.
    load("hub", loaders_scene());
    store().set_int(keys::playtoken, 5);
    press(std::string(row.cls));
    frames();
    EXPECT_EQ(rt->scene_name(), row.scene);
    // A paying row takes exactly one token, 5 to 4; a free one leaves 5.
    EXPECT_EQ(store().get_int(keys::playtoken), row.paying ? 4 : 5);
  }
}

TEST_F(tokens, last_token_lets_one_paying_press_through) {
  write_all_targets();
  load("hub", loaders_scene());
  // One token is the boundary: the first press takes it and loads, the second finds 0, stays in
  // the hub and must not push the count to -1.
  store().set_int(keys::playtoken, 1);
  press("asakusasean");
  frames();
  EXPECT_EQ(rt->scene_name(), "asakusa");
  EXPECT_EQ(store().get_int(keys::playtoken), 0);

  load("hub", loaders_scene());
  press("ginzasean");
  frames();
  EXPECT_EQ(rt->scene_name(), "hub");
  EXPECT_EQ(store().get_int(keys::playtoken), 0);
}

TEST_F(tokens, free_loaders_and_the_result_flag) {
  write_all_targets();
  load("hub", loaders_scene());
  // Raised by hand, as if a run had just ended. It is shared by all scenes and so outlives the
  // loads below.
  shared<game::resultbutton_state>().result = true;
  press("backsean");
  EXPECT_EQ(text_of("Caption"), "Loading\u2026");
  frames();
  EXPECT_EQ(rt->scene_name(), "title");
  EXPECT_TRUE(
      shared<game::resultbutton_state>().result);  // leaving by backsean keeps the run finished

  // The flag is still up from the first half, so it is the press of titlesean that lowers it.
  load("hub", loaders_scene());
  press("titlesean");
  frames();
  EXPECT_EQ(rt->scene_name(), "title");
  EXPECT_FALSE(shared<game::resultbutton_state>().result);
}

TEST_F(tokens, restart_reloads_the_active_scene_for_a_token) {
  scene_file("ginza", scene_of({label_entity("Caption"),
                                R"({"name": "restart", "components": [{"class": "restart"}]})"}));
  load_scene("ginza");
  // A restart keeps the scene name, so the name cannot show whether a reload took place. The
  // changed text can: a reload brings back "Caption" from the file.
  named("Caption").set_text("changed during the run");

  shared<game::resultbutton_state>().result = true;
  press("restart");  // no token: nothing at all
  frames();
  EXPECT_TRUE(shared<game::resultbutton_state>().result);
  EXPECT_EQ(text_of("Caption"), "changed during the run");

  // With 2 tokens the restart goes through, leaves 1 and lowers the flag that the refused press
  // left up.
  store().set_int(keys::playtoken, 2);
  press("restart");
  frames();
  EXPECT_FALSE(shared<game::resultbutton_state>().result);
  EXPECT_EQ(rt->scene_name(), "ginza");
  EXPECT_EQ(text_of("Caption"), "Caption");  // the scene started over
  EXPECT_EQ(store().get_int(keys::playtoken), 1);
}

// The classes of entities A and B, in scene order, and the token count expected after one advert
// when the count was 10.
struct grant_case {
  const char* first;
  const char* second;
  std::int32_t expected;
};

class advert_grant : public tokens, public ::testing::WithParamInterface<grant_case> {};

// Whichever display runs first in the frame takes the grant; the other finds
// the flag down.
TEST_P(advert_grant, exactly_one_display_grants) {
  const grant_case& c = GetParam();
  load("both",
       scene_of(
           {label_entity("A", std::string(R"({"class": ")") + c.first + R"(", "token": "@A"})"),
            label_entity("B", std::string(R"({"class": ")") + c.second + R"(", "token": "@B"})")}));
  store().set_int(keys::playtoken, 10);
  // Both displays run once with the flag down, so the change measured below comes from the advert
  // alone.
  frames();
  shared<game::voreladsshown_state>().playtokenad = true;
  frames();
  EXPECT_FALSE(shared<game::voreladsshown_state>().playtokenad);
  EXPECT_EQ(store().get_int(keys::playtoken), c.expected);
  EXPECT_EQ(text_of("A"), "Token:10");  // the label shows the count from the top of the frame
  // A further frame lets the label catch up, and would add a second grant if the flag had stayed
  // up.
  frames();
  EXPECT_EQ(text_of("A"), "Token:" + std::to_string(c.expected));
  EXPECT_EQ(store().get_int(keys::playtoken), c.expected);  // granted once
}

// datamanager grants 3 and tokenmanager 5, so the order decides between 10 + 3 = 13 and 10 + 5 =
// 15. If both granted, the count would be 18.
INSTANTIATE_TEST_SUITE_P(order, advert_grant,
                         ::testing::Values(grant_case{"datamanager", "tokenmanager", 13},
                                           grant_case{"tokenmanager", "datamanager", 15}));

TEST_F(tokens, grant_near_the_integer_limit_does_not_wrap) {
  load("one", scene_of({label_entity("A", R"({"class": "tokenmanager", "token": "@A"})")}));
  // One below the largest 32-bit integer: the grant of 5 would overflow, so the count must stop at
  // 2147483647. It still has to move by one, which shows the grant was not simply skipped.
  store().set_int(keys::playtoken, 2147483646);
  shared<game::voreladsshown_state>().playtokenad = true;
  frames();
  EXPECT_EQ(store().get_int(keys::playtoken), 2147483647);
}

TEST_F(tokens, datamanager_starts_the_clock_and_the_title_music) {
  // The clock stands still, as after a paused run; datamanager has to get its turn even so, or the
  // speed would stay 0.
  rt->set_speed(0);
  load(
      "one",
      scene_of(
          {R"({"name": "Sound", "components": [{"class": "soundmanager", "bgmInTitle": "title"}]})",
           label_entity("A", R"({"class": "datamanager", "token": "@A"})")}));
  frames();
  EXPECT_EQ(rt->speed(), 1.0f);
  EXPECT_EQ(sounds(), std::vector<std::string>{"music Title"});
}

// The same start without a soundmanager: the music request is lost, but it must not keep the speed
// from being set.
TEST_F(tokens, datamanager_without_a_sound_manager_still_starts_the_clock) {
  rt->set_speed(0);
  load("one", scene_of({label_entity("A", R"({"class": "datamanager", "token": "@A"})")}));
  frames();
  EXPECT_EQ(rt->speed(), 1.0f);
  EXPECT_TRUE(sounds().empty());
}

}  // namespace
}  // namespace game
