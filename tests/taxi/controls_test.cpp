// Pause panel, free continue, paid refill and the reset dialog.
#include "taxi/controls.h"

#include "game_fixture.h"
#include "shell/keys.h"
#include "shell/register_shell.h"
#include "shell/resultbutton.h"
#include "taxi/mencou.h"
#include "taxi/register.h"

namespace game {
namespace {

using game_test::label_entity;
using game_test::scene_of;

class controls : public game_test::scene_test {
 protected:
  // Scene text names component classes by string, so the registry has to hold both the shell's and
  // the taxi's classes.
  const engine::registry& classes() const override {
    return game_test::classes_of<&register_shell, &register_taxi>();
  }
  // The pause panel starts hidden and the continue panel shown. Only unpouse is linked to the
  // continue panel; mentalup is given no panel at all, which the refill test relies on.
  void load_pause_scene() {
    load(
        "district",
        scene_of(
            {label_entity("PausePanel", R"({"class": "pouseui", "pouseUI": "@PausePanel"})", false),
             label_entity("ContinuePanel", "", true),
             R"({"name": "Controls", "components": [{"class": "unpouse", "contiUI": "@ContinuePanel"}, {"class": "mentalup"}]})"}));
  }
};

TEST_F(controls, pause_panel_follows_the_halted_mentality) {
  // The controller sits on a shown entity: a hidden one gets no frame steps.
  load(
      "district",
      scene_of(
          {label_entity("PausePanel", "", false),
           R"({"name": "Pause", "components": [{"class": "pouseui", "pouseUI": "@PausePanel"}]})"}));
  frames();
  EXPECT_FALSE(shown("PausePanel"));
  // The test only flips the shared flag. The panel changes in the next frame step, so each flip
  // needs frames() before the check, and lowering the flag must hide the panel again.
  shared<game::mencou_state>().pouse = true;
  frames();
  EXPECT_TRUE(shown("PausePanel"));
  shared<game::mencou_state>().pouse = false;
  frames();
  EXPECT_FALSE(shown("PausePanel"));
}

TEST_F(controls, free_continue_sets_mentality_three_and_hides_its_panel) {
  load_pause_scene();
  for (float before : {0.0f, 7.0f}) {  // down or up, it becomes 3
    shared<game::mencou_state>().mencount = before;
    // The first pass hides the panel, so it is shown again here; otherwise the second pass would
    // find it hidden whatever unpouse did.
    named("ContinuePanel").show(true);
    run_op<unpouse>("unpou");
    EXPECT_EQ(shared<game::mencou_state>().mencount, 3.0f);
    EXPECT_FALSE(shown("ContinuePanel"));
  }
  // has() asks whether the key exists, so a stored count of zero would fail here too.
  EXPECT_FALSE(store().has(keys::playtoken));  // no token needed
}

TEST_F(controls, paid_refill_needs_a_token) {
  load_pause_scene();
  store().set_int(keys::playtoken, 1);
  shared<game::mencou_state>().mencount = 0;
  run_op<mentalup>("menup");
  EXPECT_EQ(shared<game::mencou_state>().mencount, 3.0f);
  EXPECT_EQ(store().get_int(keys::playtoken), 0);
  EXPECT_TRUE(shown("ContinuePanel"));  // no panel changes

  // Back to 0 with no token left: a refill given for free would show as 3, and a token taken
  // anyway as -1.
  shared<game::mencou_state>().mencount = 0;
  run_op<mentalup>("menup");
  EXPECT_EQ(shared<game::mencou_state>().mencount, 0.0f);
  EXPECT_EQ(store().get_int(keys::playtoken), 0);
}

TEST_F(controls, reset_dialog_opens_cancels_and_erases) {
  load("ranking",
       scene_of({label_entity("RankPanel"), label_entity("ResetDialog", "", false),
                 label_entity("Tokens", R"({"class": "tokenmanager", "token": "@Tokens"})"),
                 R"({"name": "Reset", "components": [
                                 {"class": "resetuibutton", "resetUI": "@ResetDialog", "rankUI": "@RankPanel"},
                                 {"class": "resetaccept", "resetUI": "@ResetDialog", "rankUI": "@RankPanel"},
                                 {"class": "resetcancel", "resetUI": "@ResetDialog", "rankUI": "@RankPanel"}]})"}));
  store().set_int(keys::playtoken, 3);
  store().set_int(keys::winconti5, 1);
  store().set_int(keys::pet, 4);
  store().set_int(keys::HighScore, 1200);
  store().set_int(keys::passcou1, 50);
  store().set_int(keys::TimesLanched, 6);
  // Raised beforehand so that the check after the erase can tell an untouched flag from a cleared
  // one.
  shared<game::resultbutton_state>().result = true;

  run_op<resetuibutton>("resetbutton");
  EXPECT_TRUE(shown("ResetDialog"));
  EXPECT_FALSE(shown("RankPanel"));
  run_op<resetcancel>("resetcancelbutton");
  EXPECT_FALSE(shown("ResetDialog"));
  EXPECT_TRUE(shown("RankPanel"));
  // Cancelling only swaps the panels back: the six keys set above are all still stored.
  EXPECT_EQ(store().keys().size(), 6u);

  run_op<resetuibutton>("resetbutton");
  // Two classes share the operation name "resetbutton". The template argument picks which one
  // runs: resetuibutton opens the dialog, resetaccept erases.
  run_op<resetaccept>("resetbutton");
  EXPECT_FALSE(shown("ResetDialog"));
  EXPECT_TRUE(shown("RankPanel"));
  EXPECT_TRUE(store().keys().empty());
  EXPECT_TRUE(shared<game::resultbutton_state>().result);  // class-wide state is untouched

  // The empty store has to be checked before this step, because the step writes playtoken again,
  // with 10 and not the 3 held before the reset.
  frames();  // a fresh install again: the first tokens come back
  EXPECT_EQ(store().keys(), std::vector<std::string>{"playtoken"});
  EXPECT_EQ(store().get_int(keys::playtoken), 10);
}

}  // namespace
}  // namespace game
