// Threats you see coming: a police officer or a robber from the real
// templates sounds its cue once, as it comes into view, and carries its badge;
// a robber's blow (and only a robber's) puts up the "Robbed! -10" note beside
// the mentality, while the amount stays the robber's -10.
#include "taxi/mencou.h"
#include "taxi/touch.h"
#include "taxi_fixture.h"

namespace {

class threats : public taxi_test::stage {
 protected:
  void SetUp() override {
    stage::SetUp();
    load_scene("asakusa");
    frames(2);
    sounds();
  }
  int heard(const std::string& what) {
    int n = 0;
    for (const std::string& s : sounds()) n += s == what;
    return n;
  }
};

TEST_F(threats, police_and_robbers_announce_themselves_as_they_come_into_view) {
  for (const char* kind :
       {"taxi_police", "taxi_robber", "taxi_police_night", "taxi_robber_night"}) {
    engine::entity* e =
        rt->spawn(engine::template_ref{kind}, {0.60f, -0.11f}, 0);  // right of the view
    ASSERT_NE(e, nullptr) << kind;
    ASSERT_NE(e->child("ThreatBadge"), nullptr) << kind;
    ASSERT_NE(e->child("ThreatGlow"), nullptr) << kind;
    frames(3);
    EXPECT_EQ(heard("cue threat"), 0) << kind << ": not in view yet";
    e->set_position({0.52f, -0.11f});  // its edge comes in
    frames(1);
    EXPECT_EQ(heard("cue threat"), 1) << kind;
    frames(30);
    EXPECT_EQ(heard("cue threat"), 0) << kind << ": once only";
    e->remove();
  }
  // Other passengers come in without it.
  rt->spawn(engine::template_ref{"taxi_office"}, {0.45f, -0.11f}, 0);
  frames(2);
  EXPECT_EQ(heard("cue threat"), 0);
}

TEST_F(threats, a_robbers_blow_is_its_own_note_and_keeps_its_amount) {
  engine::entity& note = named("RobbedNote");
  shared<game::mencou_state>().mencount = 8;
  game::touch_flag(*rt, game::politouch::index) = true;
  frames(2);
  EXPECT_EQ(shared<game::mencou_state>().mencount, 6);
  EXPECT_FALSE(note.active()) << "a fine is not a robbery";
  game::touch_flag(*rt, game::robtouch::index) = true;
  frames(2);  // the note may look before or after the counter in a frame
  EXPECT_EQ(shared<game::mencou_state>().mencount, 0);  // 6 - 10, clamped: the run halts
  EXPECT_TRUE(note.active());
  EXPECT_EQ(text_of("RobbedText"), "Robbed! -10");
  frames(200);  // halted: the note stays beside the pause panel
  EXPECT_TRUE(note.active());
  shared<game::mencou_state>().mencount = 5;  // as a refill leaves it
  rt->set_speed(1);
  frames(110);  // 2 s of running clock
  EXPECT_FALSE(note.active());
}

}  // namespace
