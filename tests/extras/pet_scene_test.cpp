// The real pet scene: feeding alone hatches the egg, through the nest that
// shows once the pet has grown full.
#include <gtest/gtest.h>

#include <string>

#include "extras/fakes.h"
#include "extras/pet.h"
#include "shell/keys.h"
#include "taxi/rideon.h"

namespace {

class pet_scene : public game::testing::real_scene_test {
 protected:
  void SetUp() override {
    runtime_test::SetUp();
    make_runtime(7, 3);
  }
  void feed() {
    engine::entity* button = rt->find_by_name("FeedButton");
    ASSERT_NE(button, nullptr);
    rt->press(*button);
    frames(150);  // a drop falls onto the pet in well under 3 s
  }
};

TEST_F(pet_scene, feeding_alone_hatches_the_egg) {
  rt->store().set_int(game::keys::petfood, 300);
  load_scene("pet");
  frames(2);
  EXPECT_TRUE(active("pet0"));
  EXPECT_FALSE(active("Nest"));

  int presses = 0;
  while (!rt->store().has(game::keys::pet) && presses < 300) {
    const bool was_full = rt->store().get_int(game::keys::growth) >= 100;
    EXPECT_EQ(active("Nest"), was_full) << "after " << presses << " presses";
    feed();
    ++presses;
  }
  ASSERT_TRUE(rt->store().has(game::keys::pet)) << "no hatch after " << presses << " portions";
  EXPECT_EQ(rt->store().get_int(game::keys::pet), 1);
  EXPECT_EQ(rt->store().get_int(game::keys::growth), 0);
  EXPECT_LT(presses, 120);  // about 51 catches, two in three presses drop food
  frames(2);
  EXPECT_TRUE(active("pet1"));
  EXPECT_FALSE(active("pet0"));
  EXPECT_FALSE(active("Nest"));
  EXPECT_EQ(rt->find_by_name("GrowthLabel")->label()->text, "Growth:0/100");
}

}  // namespace

namespace {

// The egg cracks as it grows toward the nest: one crack at a quarter of the
// way, two at half, three at three quarters; none once it has hatched.
TEST_F(pet_scene, the_egg_cracks_as_it_grows) {
  struct row {
    int pet;  // -1: not stored (an egg)
    int growth;
    int cracks;
  };
  for (const row r : {row{-1, 0, 0}, row{-1, 24, 0}, row{0, 25, 1}, row{-1, 50, 2}, row{-1, 99, 3},
                      row{-1, 130, 3}, row{1, 80, 0}}) {
    rt->store().delete_all();
    if (r.pet >= 0) rt->store().set_int(game::keys::pet, r.pet);
    rt->store().set_int(game::keys::growth, r.growth);
    load_scene("pet");
    frames(2);
    int shown = 0;
    for (const char* c : {"Crack1", "Crack2", "Crack3"}) shown += active(c);
    EXPECT_EQ(shown, r.cracks) << "stage " << r.pet << ", growth " << r.growth;
    EXPECT_EQ(active("Crack1"), r.cracks >= 1);
    EXPECT_EQ(active("Nest"), r.growth >= 100 && r.pet <= 0) << "the nest keeps its own rule";
  }
}

}  // namespace
