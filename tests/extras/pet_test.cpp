// Pet growth from boardings and food catches, evolution along the win-ratio
// lines, the feed button and the food drops.
#include <string>
#include <vector>

#include "extras/fakes.h"
#include "shell/keys.h"

namespace game {
namespace {

using game_test::label_entity;
using game_test::scene_of;

// Runs the growth manager, the food spawners and the drops in small JSON scenes and checks what
// they leave in the store, the labels and the shared blocks. Three shared values link them:
// passenger reports a boarding, passenger2 a food catch, and food asks a spawner for a drop. Tests
// set these by hand and run a frame for the components to act on them, while the feed button and
// some contacts are called directly. One scene holds the manager and its thirteen stage panels,
// the other the spawners and the pet's collider, so each half is tested without the other.
std::string pet_scene() {
  std::vector<std::string> es;
  std::string keeper =
      R"({"class": "foodbutttonmanager", "petfoods": "@Food", "petgrowth": "@Growth")";
  for (int k = 0; k <= 12; ++k) {
    es.push_back(label_entity("pet" + std::to_string(k)));
    keeper += ", \"pet" + std::to_string(k) + "\": \"@pet" + std::to_string(k) + "\"";
  }
  es.push_back(label_entity("Food"));
  es.push_back(label_entity("Growth"));
  es.push_back(R"({"name": "Keeper", "components": [)" + keeper + "}]}");
  return scene_of(es);
}

class pet : public testing::extras_test {
 protected:
  void SetUp() override {
    extras_test::SetUp();
    load("pet", pet_scene());
  }
  // The single frame takes the flag, adds 1 to growth unless the stage is final, and lowers the
  // flag again. Anything the boarding should see must be in the store before this call.
  void board() {
    shared<game::rideon_state>().passenger = true;
    frames();
  }
  // Gives -1 when no panel is shown. A second shown panel records a failure but does not end the
  // loop, so the highest number is returned.
  int shown_stage() {
    int found = -1;
    for (int k = 0; k <= 12; ++k)
      if (shown("pet" + std::to_string(k))) {
        EXPECT_EQ(found, -1) << "two stage panels shown";
        found = k;
      }
    return found;
  }
  std::int32_t stage() { return store().get_int(keys::pet); }
};

struct ratio_case {
  std::int32_t wins, losses, first_stage;
};

class first_evolution : public pet, public ::testing::WithParamInterface<ratio_case> {};

TEST_P(first_evolution, win_ratio_picks_the_line) {
  const ratio_case& c = GetParam();
  // The 0 and 0 case writes nothing, so it covers a store that has neither key.
  if (c.wins || c.losses) {
    store().set_int(keys::youwin, c.wins);
    store().set_int(keys::youlose, c.losses);
  }
  // One short of the mark: the boarding's 1 makes exactly 100, so every case evolves at once.
  store().set_int(keys::growth, 99);
  board();
  EXPECT_EQ(stage(), c.first_stage);
  EXPECT_EQ(store().get_int(keys::growth), 0);
  EXPECT_EQ(text_of("Growth"), "Growth:0/100");
  EXPECT_EQ(shown_stage(), c.first_stage);
  EXPECT_FALSE(shared<game::rideon_state>().passenger);
}

INSTANTIATE_TEST_SUITE_P(boundaries, first_evolution,
                         ::testing::Values(ratio_case{0, 0, 1}, ratio_case{79, 21, 1},
                                           ratio_case{8, 2, 2}, ratio_case{89, 11, 2},
                                           ratio_case{9, 1, 3}, ratio_case{90, 10, 3},
                                           ratio_case{2147483647, 0, 3}));

TEST_F(pet, one_boarding_at_a_time_along_the_lowest_line) {
  frames();
  EXPECT_EQ(shown_stage(), 0);
  EXPECT_FALSE(store().has(keys::pet));
  // No wins or losses are stored, so the first step gives 1. Each later step adds 3, which keeps
  // the pet on its line.
  for (int expected : {1, 4, 7}) {
    store().set_int(keys::growth, 99);
    board();
    EXPECT_EQ(stage(), expected);
    EXPECT_EQ(shared<game::foodbutttonmanager_state>().growth, 0);
    EXPECT_EQ(shown_stage(), expected);
  }
  store().set_int(keys::growth, 250);  // far past the mark: still one evolution
  board();
  EXPECT_EQ(stage(), 10);
  // Stage 10 ends this line, so growth rests at 100 instead of going back to 0.
  EXPECT_EQ(store().get_int(keys::growth), 100);
}

TEST_F(pet, final_stage_grows_no_more) {
  // With no wins stored the ratio would give the lowest line. Reaching 12 shows that later steps
  // follow the current stage, 9 + 3.
  store().set_int(keys::pet, 9);
  store().set_int(keys::growth, 99);
  board();
  EXPECT_EQ(stage(), 12);
  EXPECT_EQ(text_of("Growth"), "Growth:100/100");
  for (int i = 0; i < 3; ++i) board();
  shared<game::rideon2_state>().passenger2 = true;
  frames();
  EXPECT_EQ(stage(), 12);
  EXPECT_EQ(store().get_int(keys::growth), 100);
  EXPECT_EQ(shown_stage(), 12);
  EXPECT_FALSE(shared<game::rideon_state>().passenger);   // lowered whatever the stage
  EXPECT_TRUE(shared<game::rideon2_state>().passenger2);  // a catch is no longer taken
}

TEST_F(pet, food_catch_grows_two_and_never_evolves) {
  store().set_int(keys::growth, 99);
  shared<game::rideon2_state>().passenger2 = true;
  frames();
  EXPECT_FALSE(shared<game::rideon2_state>().passenger2);
  // 99 + 2 passes the mark without landing on it, so the next boarding must accept growth above
  // 100 as well as exactly 100.
  EXPECT_EQ(store().get_int(keys::growth), 101);
  EXPECT_EQ(text_of("Growth"), "Growth:101/100");
  EXPECT_EQ(shown_stage(), 0);
  board();  // the evolution comes with the next boarding
  EXPECT_EQ(stage(), 1);
  // The boarding makes 102, and the 2 beyond the mark are dropped, not carried into the new stage.
  EXPECT_EQ(store().get_int(keys::growth), 0);
}

TEST_F(pet, catch_and_boarding_in_one_frame_both_count) {
  store().set_int(keys::growth, 10);
  shared<game::rideon2_state>().passenger2 = true;
  board();
  // 10 + 2 for the catch + 1 for the boarding, both flags being up in the same frame.
  EXPECT_EQ(store().get_int(keys::growth), 13);
}

TEST_F(pet, feed_button_spends_food_only_when_there_is_some) {
  run_op<foodbutttonmanager>("Food");
  EXPECT_EQ(shared<game::foodbutttonmanager_state>().food, 0);
  // A press without food must not create the key either.
  EXPECT_FALSE(store().has(keys::petfood));
  EXPECT_EQ(text_of("Food"), "PF:0");

  store().set_int(keys::petfood, 2);
  run_op<foodbutttonmanager>("Food");
  // The press may ask for any kind from 1 to 3, so only the range is checked.
  EXPECT_GE(shared<game::foodbutttonmanager_state>().food, 1);
  EXPECT_LE(shared<game::foodbutttonmanager_state>().food, 3);
  EXPECT_EQ(store().get_int(keys::petfood), 1);
  EXPECT_EQ(text_of("Food"), "PF:2");  // the count from before the press, until the next frame
}

// Food drops fall from the spawners onto the entity tagged "pet".
class food_drops : public testing::extras_test {
 protected:
  void SetUp() override {
    extras_test::SetUp();
    // Both spawners get the same three templates and stand at the same point, so only the kind
    // requested decides which of them acts. There is no growth manager here, so a raised
    // passenger2 stays up for the tests to read.
    load("pet", R"({
      "templates": [
        {"name": "drop0", "body": {"type": "dynamic"}, "colliders": [{"circle": 0.3, "sensor": true}],
         "components": [{"class": "rideon2"}]},
        {"name": "drop1", "body": {"type": "dynamic"}, "colliders": [{"circle": 0.3, "sensor": true}],
         "components": [{"class": "rideon2"}]},
        {"name": "drop2", "body": {"type": "dynamic"}, "colliders": [{"circle": 0.3, "sensor": true}],
         "components": [{"class": "rideon2"}]}],
      "entities": [
        {"name": "Pet", "tag": "pet", "position": [0, -2], "colliders": [{"box": [2, 2]}]},
        {"name": "Floor", "tag": "ground", "position": [0, -4], "colliders": [{"box": [20, 1]}]},
        {"name": "Two", "position": [0, 2], "components": [{"class": "spown2", "obj0": "#drop0", "obj1": "#drop1", "obj2": "#drop2"}]},
        {"name": "Three", "position": [0, 2], "components": [{"class": "spown3", "obj0": "#drop0", "obj1": "#drop1", "obj2": "#drop2"}]}]})");
  }
  // Spawned copies are known by the "(Clone)" in their names, so no entity of the scene itself may
  // contain that text.
  int drops() {
    int n = 0;
    for (engine::entity* e : rt->entities_in_order())
      if (e->name().find("(Clone)") != std::string::npos) ++n;
    return n;
  }
};

TEST_F(food_drops, each_request_is_taken_by_its_own_spawner_once) {
  for (int kind : {2, 3}) {
    shared<game::foodbutttonmanager_state>().food = kind;
    frames();
    // The spawner clears the request as it takes it. Otherwise the next frame would spawn again.
    EXPECT_EQ(shared<game::foodbutttonmanager_state>().food, 0);
  }
  EXPECT_EQ(drops(), 2);
  shared<game::foodbutttonmanager_state>().food = 1;  // no spawner takes kind 1
  frames(3);
  EXPECT_EQ(shared<game::foodbutttonmanager_state>().food, 1);
  EXPECT_EQ(drops(), 2);
}

TEST_F(food_drops, a_drop_reaching_the_pet_reports_and_goes) {
  shared<game::foodbutttonmanager_state>().food = 2;
  frames();
  // Stops the test unless there is exactly one drop, since the pointer found below is
  // dereferenced.
  ASSERT_EQ(drops(), 1);
  engine::entity* drop = nullptr;
  for (engine::entity* e : rt->entities_in_order())
    if (e->name().find("(Clone)") != std::string::npos) drop = e;
  rt->contact(*drop, named("Floor"), true);  // another tag: ignored
  EXPECT_FALSE(shared<game::rideon2_state>().passenger2);
  EXPECT_EQ(drops(), 1);
  // The drop is gone as soon as this returns, with no frame in between, so the pointer must not be
  // used afterwards.
  rt->contact(*drop, named("Pet"), true);
  EXPECT_TRUE(shared<game::rideon2_state>().passenger2);
  EXPECT_EQ(drops(), 0);
}

TEST_F(food_drops, a_falling_drop_lands_on_the_pet) {
  shared<game::foodbutttonmanager_state>().food = 3;
  frames();
  // The limit of 120 frames turns a drop that never lands into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 120 && !shared<game::rideon2_state>().passenger2; ++i) frames();
  EXPECT_TRUE(shared<game::rideon2_state>().passenger2);
  EXPECT_EQ(drops(), 0);
}

}  // namespace
}  // namespace game
