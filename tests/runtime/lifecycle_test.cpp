// The frame order, the clock, calls, routines, removal, spawning, shown
// state and scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "fixture.h"
#include "kit/environment.h"
#include "platform/runtime/assets.h"

using rtest::harness;
using rtest::probe;
using rtest::probe_counts;
using strings = std::vector<std::string>;

namespace {

// Runs small JSON scenes through the runtime and compares the order of events with exact expected
// lists. The usual path is to load a scene through the harness, run frames and take the journal;
// taking empties it, so a comparison covers what happened since the previous take. Timing tests
// read counters from class-wide blocks that belong to the runtime, so a new harness starts afresh.
// Together the expected lists fix the order of a frame: fixed steps, then starts, then updates,
// with due calls between fixed steps and updates, and routines after the updates. The default
// frame of 0.02 s equals one fixed step at speed 1, so frame counts convert directly to game time.
const char* two_probes = R"({"entities": [
  {"name": "A", "components": [{"class": "probe"}]},
  {"name": "B", "shown": false, "components": [{"class": "probe"}]}]})";

// Looks for a whole journal entry, not a part of one, so the entity name must be given too, as in
// "update:A". It suits the tests where the rest of the journal does not matter.
bool has(const strings& j, const std::string& s) {
  return std::find(j.begin(), j.end(), s) != j.end();
}

// Comparing the whole list also proves absence: an extra hook, or one for the hidden B, would fail
// the test just as a missing one would.
TEST(lifecycle, awake_at_load_then_start_before_first_update_then_fixed_steps) {
  harness h;
  // The journal is kept here because the load itself runs awake and enable, and those entries are
  // what the next line checks.
  h.load(two_probes, true);
  EXPECT_EQ(harness::take(), (strings{"awake:A", "enable:A"}));  // B is hidden: nothing yet
  h.rt.frame(0.02);
  // Not started during this frame's fixed step, so no fixed step before start.
  EXPECT_EQ(harness::take(), (strings{"start:A", "update:A"}));
  // A is now started, so the second 0.02 s frame gives it a fixed step, which comes ahead of its
  // update.
  h.rt.frame(0.02);
  EXPECT_EQ(harness::take(), (strings{"fixed:A", "update:A"}));
}

// Awake happens once in an entity's life, enable each time it is shown. Showing B between frames
// runs both at once, while start waits for the next frame.
TEST(lifecycle, hidden_entity_gets_nothing_until_shown_then_starts_at_next_start_phase) {
  harness h;
  h.load(two_probes);
  h.frames(3);
  // Drops the entries that A made in the three frames, so that the next comparison holds only what
  // show() causes.
  harness::take();
  engine::entity& b = h.named("B");
  b.show(true);
  EXPECT_EQ(harness::take(), (strings{"awake:B", "enable:B"}));
  h.rt.frame(0.02);
  // B has no fixed entry because the fixed steps come before the start phase in a frame. By the
  // update phase it has started, so it is updated in the same frame.
  EXPECT_EQ(harness::take(), (strings{"fixed:A", "start:B", "update:A", "update:B"}));
  b.show(false);
  h.frames(2);
  auto j = harness::take();
  EXPECT_FALSE(has(j, "update:B"));
  EXPECT_FALSE(has(j, "fixed:B"));
  b.show(true);  // enabled again, not awoken again
  EXPECT_EQ(harness::take(), (strings{"enable:B"}));
}

// An entity's own shown flag and its being active are separate: C's flag is true throughout, but
// it counts as active only once its parent P is shown too.
TEST(lifecycle, child_of_hidden_parent_is_inactive_and_contacts_skip_it) {
  harness h;
  h.load(R"({"entities": [
    {"name": "P", "shown": false, "children": [{"name": "C", "components": [{"class": "probe"}]}]},
    {"name": "X", "components": [{"class": "probe"}]}]})");
  engine::entity& c = h.named("C");
  EXPECT_TRUE(c.shown_self());
  EXPECT_FALSE(c.active());
  // One inactive side silences the whole contact, so X hears nothing either, although X is itself
  // active.
  h.rt.contact(c, h.named("X"), true);
  EXPECT_TRUE(harness::take().empty());
  // Showing the parent reaches down to C, which is awoken and enabled at once, as if it had been
  // shown directly.
  h.named("P").show(true);
  EXPECT_TRUE(c.active());
  EXPECT_EQ(harness::take(), (strings{"awake:C", "enable:C"}));
  // The last argument selects the trigger hook rather than the collision one. Both sides are told,
  // the first argument's side first, each with the other entity.
  h.rt.contact(c, h.named("X"), true);
  EXPECT_EQ(harness::take(), (strings{"trigger<X>:C", "trigger<C>:X"}));
}

TEST(clock, fixed_step_count_for_frame_time_and_speed) {
  struct row {
    double dt;
    int frames;
    float speed;
    int steps;
  } rows[] = {
      {0.02, 50, 1.0f, 50},      // one per frame, none lost to float error
      {1.0 / 60, 60, 1.0f, 50},  // one second in 60 frames
      {0.5, 1, 1.0f, 5},         // a stall is clamped to 0.1 s
      {0.02, 10, 2.0f, 20},     {0.02, 10, 0.5f, 5}, {0.02, 10, 0.0f, 0},  // frozen
  };
  for (const auto& r : rows) {
    harness h;
    h.load(R"({"entities": [{"name": "A", "components": [{"class": "probe"}]}]})");
    // Without this frame of no length the probe would not be started when the first counted frame
    // does its fixed steps, and those steps would pass it by: the first row would count 49, not
    // 50. A length of 0 adds nothing to the clock.
    h.rt.frame(0.0);  // start
    // The count belongs to the class, not to one probe, and is reached through the runtime;
    // zeroing it makes the rows independent of what the starting frame did.
    h.rt.shared<probe_counts>().fixed_steps = 0;
    h.rt.set_speed(r.speed);
    h.frames(r.frames, r.dt);
    EXPECT_EQ(h.rt.shared<probe_counts>().fixed_steps, r.steps)
        << "dt " << r.dt << " x" << r.frames << " speed " << r.speed;
  }
}

// Both the clock and the frame delta are in game time, so speed scales them. Code that moves
// things by the delta therefore stands still at speed 0, even though its update still runs.
TEST(clock, game_clock_and_frame_delta_follow_speed) {
  harness h;
  h.load(two_probes);
  h.frames(5, 0.05);
  EXPECT_NEAR(h.rt.now(), 0.25, 1e-9);
  EXPECT_FLOAT_EQ(h.rt.frame_delta(), 0.05f);
  h.rt.set_speed(0.0f);
  h.frames(3, 0.05);
  EXPECT_NEAR(h.rt.now(), 0.25, 1e-9);
  EXPECT_FLOAT_EQ(h.rt.frame_delta(), 0.0f);
  EXPECT_TRUE(has(harness::take(), "update:A"));  // per-frame steps go on while frozen
  h.rt.frame(5.0);                                // clamped
  h.rt.set_speed(1.0f);
  h.rt.frame(5.0);
  // Five frames of 0.05 s gave 0.25, and the clamped frame at speed 1 adds 0.1. The clamped frame
  // before it ran at speed 0 and added nothing, which leaves 0.35.
  EXPECT_NEAR(h.rt.now(), 0.35, 1e-6);
}

// The repeating call has a first delay of 0.5 s and an interval of 1 s, so it is due at 0.5 and
// 1.5 of game time. The frame counts stop one frame short of each moment and then step onto it,
// which would catch a call that is early or late by a single frame.
TEST(calls, delayed_and_repeating_calls_run_on_the_game_clock_and_hold_while_frozen) {
  harness h;
  h.load(two_probes);
  probe& a = h.comp("A");
  a.invoke_repeating("tick", 0.5f, 1.0f);
  h.frames(24);  // 0.48 s
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 0);
  h.frames(1);  // 0.50 s
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);
  h.frames(25);  // 1.00 s
  h.rt.set_speed(0.0f);
  h.frames(100);  // two real seconds frozen
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);
  h.rt.set_speed(1.0f);
  h.frames(24);  // game 1.48 s
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);
  h.frames(1);  // game 1.50 s
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 2);
  // The delay counts from the current game time, 1.50 s, so the call is due at 1.60, five frames
  // on. The repeating call is next due at 2.5 and does not disturb the count.
  a.invoke("tick", 0.1f);
  h.frames(5);
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 3);
}

// A call by member function runs the operation registered for it, by its
// name; one not registered for the class is a fault of the code.
TEST(calls, typed_calls_run_the_registered_operation_and_refuse_an_unregistered_one) {
  harness h;
  h.load(two_probes);
  probe& a = h.comp("A");
  a.invoke(&probe::tick, 0.1f);
  a.invoke_repeating(&probe::tick, 0.2f, 1.0f);
  h.frames(5);
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 1);
  h.frames(5);
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 2);
  // Unlike an unknown name given as a string, which is only logged, an unregistered member
  // function throws, and it does so when the call is made, not when it would fall due.
  EXPECT_THROW(a.invoke(&probe::note_nothing, 0.1f), std::logic_error);
  // A member function of a different component class gets through the compiler here, so the
  // refusal has to happen at run time.
  EXPECT_THROW(a.invoke_repeating(&rtest::adder::add, 0.1f, 1.0f), std::logic_error);
}

// first<T>() finds a class by its C++ type as the registry lists it: live
// copies only, the first in scene order, and none for a type not listed.
TEST(calls, first_of_a_type_finds_the_first_live_copy_in_scene_order) {
  harness h;
  h.load(R"({"entities": [
    {"name": "S", "components": [{"class": "summer"}]},
    {"name": "A", "components": [{"class": "probe"}]},
    {"name": "B", "components": [{"class": "probe"}]}]})");
  engine::game_context& g = h.rt;
  EXPECT_EQ(g.first<probe>(), &h.comp<probe>("A"));
  EXPECT_EQ(g.first<rtest::summer>(), &h.comp<rtest::summer>("S"));
  EXPECT_EQ(g.first<rtest::adder>(), nullptr);  // listed, none in the scene
  EXPECT_EQ(g.first<rtest::unlisted>(), nullptr);
  h.rt.remove(*h.rt.find_by_name("A"));
  h.frames(1);
  EXPECT_EQ(g.first<probe>(), &h.comp<probe>("B"));
}

// A's call is made first but is due later, 0.06 against 0.03, so the expected order B, A can come
// only from the due times.
TEST(calls, due_calls_run_in_due_order_and_unknown_ops_are_logged) {
  harness h;
  h.load(R"({"entities": [{"name": "A", "components": [{"class": "probe"}]},
                          {"name": "B", "components": [{"class": "probe"}]}]})");
  h.comp("A").invoke("tick", 0.06f);
  h.comp("B").invoke("tick", 0.03f);
  // The length is exactly the 0.1 s clamp, the longest step the game clock takes in one frame, and
  // it covers both due times.
  h.rt.frame(0.1);  // both fall due in one frame
  strings ticks;
  for (const auto& s : harness::take())
    if (s.rfind("tick", 0) == 0) ticks.push_back(s);
  EXPECT_EQ(ticks, (strings{"tick:B", "tick:A"}));
  // The unknown name is reported as soon as invoke() is called: the log is read with no frame run
  // in between.
  h.comp("A").invoke("nothing", 0.0f);
  auto log = h.rt.take_log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("nothing"), std::string::npos);
}

// Calls kept by due time: ties in the order they were made, a repeating call
// coming round several times in one long frame between the others, and the
// calls of many removed entities swept out without touching the rest.
TEST(calls, keep_due_order_across_repeats_and_removals) {
  harness h;
  h.load(R"({"entities": [{"name": "A", "components": [{"class": "probe"}]},
                          {"name": "B", "components": [{"class": "probe"}]},
                          {"name": "C", "components": [{"class": "probe"}]}]})");
  h.comp("A").invoke("tick", 0.05f);
  h.comp("B").invoke("tick", 0.05f);
  h.comp("C").invoke_repeating("tick", 0.02f, 0.02f);
  // C is due at 0.02, 0.04, 0.06, 0.08 and 0.10, A and B both at 0.05. Sorted by due time this
  // gives C, C, A, B, C, C, C, with A ahead of B because its call was made first.
  h.rt.frame(0.1);
  strings ticks;
  for (const auto& s : harness::take())
    if (s.rfind("tick", 0) == 0) ticks.push_back(s);
  EXPECT_EQ(ticks, (strings{"tick:C", "tick:C", "tick:A", "tick:B", "tick:C", "tick:C", "tick:C"}));

  std::string many = R"({"entities": [)";
  for (int i = 0; i < 300; ++i)
    many += (i ? "," : "") + std::string(R"({"name": "P)") + std::to_string(i) +
            R"(", "components": [{"class": "probe"}]})";
  // Loading removes the first scene's entities and with them C's repeating call. Had that call
  // survived, its ticks would break the exact count of 100 further down.
  h.load(many + "]}");
  for (int i = 0; i < 300; ++i) h.comp("P" + std::to_string(i)).invoke("tick", 1.0f);
  // Keeps P0, P3, P6 and so on up to P297, which is 100 of the 300, so the removed calls lie
  // scattered among the kept ones.
  for (int i = 0; i < 300; ++i)
    if (i % 3) h.named("P" + std::to_string(i)).remove();
  // Each removal above wrote an entry to the journal through on_remove, so these are cleared
  // before the timed part.
  harness::take();
  h.frames(60);  // past the calls' time
  strings left;
  for (const auto& s : harness::take())
    if (s.rfind("tick", 0) == 0) left.push_back(s);
  ASSERT_EQ(left.size(), 100u);  // every kept entity's call, once, in the order made
  for (int k = 0; k < 100; ++k) EXPECT_EQ(left[k], "tick:P" + std::to_string(3 * k));
}

// Handles are the way to ask after a removed entity: looking one up gives null once the entity is
// gone, while a reference held to it would dangle.
TEST(removal, takes_effect_after_the_phase_and_runs_on_remove) {
  harness h;
  h.load(two_probes);
  h.rt.frame(0.02);
  harness::take();
  engine::entity_handle a = h.named("A").handle();
  h.named("A").remove();  // between frames: at once
  EXPECT_EQ(h.rt.find(a), nullptr);
  EXPECT_EQ(harness::take(), (strings{"remove:A"}));

  h.load(R"({"entities": [{"name": "A", "components": [{"class": "probe"}]},
                          {"name": "B", "components": [{"class": "probe"}],
                           "children": [{"name": "kid", "components": [{"class": "probe"}]}]}]})");
  h.rt.frame(0.02);
  harness::take();
  engine::entity& b = h.named("B");
  engine::entity_handle kid = h.named("kid").handle(), bh = b.handle();
  h.comp("A").target = bh;
  // The delay runs on frames of 0.02 s: after four, at 0.08 s, the kid is still found, and the
  // fifth reaches 0.1 s and takes the parent and the kid together.
  h.rt.remove(b, 0.1f);
  h.frames(4);
  EXPECT_NE(h.rt.find(kid), nullptr);
  h.frames(1);
  EXPECT_EQ(h.rt.find(bh), nullptr);
  EXPECT_EQ(h.rt.find(kid), nullptr);                           // children go too
  EXPECT_EQ(h.comp("A").resolve(h.comp("A").target), nullptr);  // a handle reads as gone
}

// Removal is only marked during a phase and carried out when that phase ends, which is why the
// remove entries stand between the calls and the updates.
TEST(removal, removal_in_a_call_lets_the_rest_of_that_phase_run) {
  harness h;
  h.load(R"({"entities": [{"name": "A", "components": [{"class": "probe"}, {"class": "probe"}]},
                          {"name": "B", "components": [{"class": "probe"}]}]})");
  h.rt.frame(0.02);
  harness::take();
  // A's first component removes A during the calls phase: its second still
  // runs its call in that phase; A's update never comes.
  auto& comps = h.named("A").components();
  // Both calls have a delay of 0 and are made before the frame, so they fall due in the same calls
  // phase, in this order: vanish marks A, then tick must still run on it.
  static_cast<probe*>(comps[0].get())->invoke("vanish", 0.0f);
  static_cast<probe*>(comps[1].get())->invoke("tick", 0.0f);
  h.rt.frame(0.02);
  // There are two remove:A entries because on_remove runs for each component. The vanish operation
  // writes nothing itself, so only the tick shows in the calls phase.
  EXPECT_EQ(harness::take(), (strings{"fixed:A", "fixed:A", "fixed:B", "tick:A", "remove:A",
                                      "remove:A", "update:B"}));
}

TEST(removal, both_sides_of_a_contact_run_even_when_the_first_removes_both) {
  struct bomb : engine::component {
    void on_trigger(engine::entity& other) override {
      other.remove();
      owner().remove();
    }
  };
  // The registry is copied so that the local bomb class can be added without changing the one
  // shared by the other tests.
  engine::registry reg = rtest::classes();
  reg.add(engine::class_def<bomb>("bomb").build());
  engine::runtime rt(reg, {});
  std::vector<engine::load_error> errors;
  ASSERT_TRUE(rt.load_scene_json("s", R"({"entities": [
    {"name": "A", "components": [{"class": "bomb"}, {"class": "probe"}]},
    {"name": "B", "components": [{"class": "probe"}]}]})",
                                 errors));
  rtest::journal().clear();
  rt.contact(*rt.find_by_name("A"), *rt.find_by_name("B"), true);
  // A's bomb asks for both removals before its neighbour probe or B has been told, yet both probes
  // still hear of the contact. The removals follow in the order they were asked for, B first; A
  // shows one entry because the bomb writes nothing.
  EXPECT_EQ(harness::take(), (strings{"trigger<B>:A", "trigger<A>:B", "remove:B", "remove:A"}));
  EXPECT_EQ(rt.entities_in_order().size(), 0u);
}

// The removal is due at 0.05 s, before either call: the repeating one would first run at 0.1 and
// the other at 0.5. The 53 frames go past both times, so a count of 0 means the calls went with
// their entity.
TEST(removal, drops_pending_calls_and_routines) {
  struct waits : engine::routine {
    std::shared_ptr<engine::async_op> op;
    // The count lives in the test and the routine only points to it, because the runtime takes
    // ownership of the routine and it can't be inspected after that.
    int* resumed;
    waits(std::shared_ptr<engine::async_op> o, int* r) : op(std::move(o)), resumed(r) {}
    std::shared_ptr<engine::async_op> resume() override {
      ++*resumed;
      return *resumed == 1 ? op : nullptr;
    }
  };
  harness h;
  h.load(two_probes);
  probe& a = h.comp("A");
  a.invoke("tick", 0.5f);
  a.invoke_repeating("tick", 0.1f, 0.1f);
  auto op = std::make_shared<engine::async_op>();
  int resumed = 0;
  h.rt.start_routine(a, std::make_unique<waits>(op, &resumed));
  EXPECT_EQ(resumed, 1);  // runs at once up to its first wait
  a.owner().remove(0.05f);
  h.frames(3);
  // The awaited operation is completed only after A has gone. A routine still held by the runtime
  // would resume now and raise the count to 2.
  op->done = true;
  h.frames(50);
  EXPECT_EQ(h.rt.shared<probe_counts>().ticks, 0);
  EXPECT_EQ(resumed, 1);
}

// A routine hands back the operation it waits for, and null when it has finished. Here step picks
// the first operation, then the second, then null, and the journal text carries the step it was
// at.
TEST(routines, resume_in_the_frame_the_awaited_operation_is_done) {
  struct two_waits : engine::routine {
    std::vector<std::shared_ptr<engine::async_op>> ops;
    int step = 0;
    std::shared_ptr<engine::async_op> resume() override {
      rtest::journal().push_back("resume" + std::to_string(step));
      return step < 2 ? ops[static_cast<std::size_t>(step++)] : nullptr;
    }
  };
  harness h;
  h.load(R"({"entities": [{"name": "A", "components": [{"class": "probe"}]}]})");
  h.rt.frame(0.02);
  harness::take();
  auto r = std::make_unique<two_waits>();
  auto first = std::make_shared<engine::async_op>(), second = std::make_shared<engine::async_op>();
  // The operations must be in place before the routine is started, since start_routine() calls
  // resume() at once and that reads the first of them.
  r->ops = {first, second};
  h.rt.start_routine(h.comp("A"), std::move(r));
  EXPECT_EQ(harness::take(), (strings{"resume0"}));
  h.frames(2);
  EXPECT_EQ(harness::take(), (strings{"fixed:A", "update:A", "fixed:A", "update:A"}));
  first->done = true;
  h.rt.frame(0.02);
  EXPECT_EQ(harness::take(),
            (strings{"fixed:A", "update:A", "resume1"}));  // after the per-frame steps
  second->done = true;
  h.rt.frame(0.02);
  h.rt.frame(0.02);
  auto j = harness::take();
  // Two frames were run after the last operation was done, so a single entry shows that a routine
  // that returned null is not resumed again.
  EXPECT_EQ(std::count(j.begin(), j.end(), "resume2"), 1);
}

// The given position and rotation replace the template's own [9, 9]. The clone is awoken and
// enabled inside spawn(), but its start waits for the next frame.
TEST(spawn, clone_is_named_placed_enabled_at_once_and_starts_before_its_first_update) {
  harness h;
  h.load(
      R"({"templates": [{"name": "shot", "position": [9, 9], "components": [{"class": "probe", "n": 7,
                             "target": "@tip"}], "children": [{"name": "tip", "position": [1, 0]}]}],
             "entities": [{"name": "gun", "components": [{"class": "probe", "tmpl": "#shot"}]},
                          {"name": "tip"}]})");
  h.rt.frame(0.02);
  harness::take();
  probe& gun = h.comp("gun");
  engine::entity* s = gun.spawn(gun.tmpl, {2.0f, 3.0f}, 90.0f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name(), "shot(Clone)");
  EXPECT_FLOAT_EQ(s->position().x, 2.0f);
  EXPECT_FLOAT_EQ(s->position().y, 3.0f);
  EXPECT_FLOAT_EQ(s->rotation(), 90.0f);
  probe* p = s->get<probe>();
  EXPECT_EQ(p->n, 7);
  // The template's "@tip" is its own child, not the scene's "tip".
  engine::entity* tip = p->resolve(p->target);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->parent(), s);
  EXPECT_NEAR(tip->position().x, 2.0f, 1e-5);  // rotated a quarter turn
  // The tip sits at (1, 0) from its parent. A turn of 90 degrees makes that (0, 1), and adding the
  // parent's (2, 3) gives (2, 4).
  EXPECT_NEAR(tip->position().y, 4.0f, 1e-5);
  EXPECT_EQ(harness::take(), (strings{"awake:shot(Clone)", "enable:shot(Clone)"}));
  // An empty reference and an unknown template name both give null rather than a throw, so callers
  // must check the result.
  EXPECT_EQ(gun.spawn({}, {}, 0.0f), nullptr);
  EXPECT_EQ(gun.spawn({"nosuch"}, {}, 0.0f), nullptr);
  h.rt.frame(0.02);
  // The clone has no fixed entry, as it was not yet started during the fixed steps; the older gun
  // has one and is also updated first.
  EXPECT_EQ(harness::take(),
            (strings{"fixed:gun", "start:shot(Clone)", "update:gun", "update:shot(Clone)"}));
}

// Game code asks for the first component of a class every frame; the answer
// must follow spawns and removals, for a class that was absent too.
TEST(spawn, first_component_follows_spawns_and_removals) {
  harness h;
  h.load(R"({"templates": [{"name": "late", "components": [{"class": "adder"}]}],
             "entities": [{"name": "gun", "components": [{"class": "probe", "tmpl": "#late"}]},
                          {"name": "spare", "components": [{"class": "probe"}]}]})");
  probe& gun = h.comp("gun");
  EXPECT_EQ(h.rt.first_component("probe"), &gun);
  // Asking while the class is still absent matters: if that answer were remembered, the lookup
  // after the spawn would wrongly stay null.
  EXPECT_EQ(h.rt.first_component("adder"), nullptr);
  engine::entity* late = gun.spawn(gun.tmpl, {}, 0.0f);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(h.rt.first_component("adder"), late->components().front().get());
  h.rt.remove(*late);
  EXPECT_EQ(h.rt.first_component("adder"), nullptr);
  // With the first holder gone the answer has to move on to the next one in scene order, not
  // become null.
  h.rt.remove(h.named("gun"));
  EXPECT_EQ(h.rt.first_component("probe"), &h.comp("spare"));
}

// The clone is awoken and enabled within the second frame's update, but its start and first update
// come in the third. It gets no fixed step there either, being unstarted when those run.
TEST(spawn, spawned_during_update_is_not_updated_that_frame) {
  struct spawner : engine::component {
    engine::template_ref tmpl{"t"};
    int updates = 0;
    void update() override {
      if (++updates == 2) spawn(tmpl, {}, 0.0f);  // in the second frame
    }
  };
  engine::registry reg = rtest::classes();
  reg.add(engine::class_def<spawner>("spawner").build());
  engine::runtime rt(reg, {});
  std::vector<engine::load_error> errors;
  ASSERT_TRUE(
      rt.load_scene_json("s", R"({"templates": [{"name": "t", "components": [{"class": "probe"}]}],
    "entities": [{"name": "s", "components": [{"class": "spawner"}]}]})",
                         errors));
  rtest::journal().clear();
  rt.frame(0.02);
  rt.frame(0.02);
  EXPECT_EQ(harness::take(), (strings{"awake:t(Clone)", "enable:t(Clone)"}));
  rt.frame(0.02);
  EXPECT_EQ(harness::take(), (strings{"start:t(Clone)", "update:t(Clone)"}));
}

TEST(scene_load, replaces_the_scene_at_frame_end_and_keeps_survivors) {
  harness h;
  h.load(R"({"entities": [{"name": "keeper", "components": [{"class": "probe"}]},
                          {"name": "old", "components": [{"class": "probe"}]}]})");
  h.rt.frame(0.02);
  // Marks the entity to outlive scene loads. It keeps its state too: after the load it is updated
  // without a second start, since it started in the frame before.
  h.rt.keep_across_loads(h.named("keeper"));
  std::vector<engine::load_error> errors;
  ASSERT_TRUE(h.rt.load_scene_json(
      "next", R"({"entities": [{"name": "new", "components": [{"class": "probe"}]}]})", errors));
  EXPECT_EQ(h.rt.scene_name(), "next");
  EXPECT_EQ(h.rt.find_by_name("old"), nullptr);
  ASSERT_NE(h.rt.find_by_name("keeper"), nullptr);
  auto j = harness::take();
  EXPECT_TRUE(has(j, "remove:old"));
  EXPECT_FALSE(has(j, "remove:keeper"));
  EXPECT_TRUE(has(j, "awake:new"));
  h.rt.frame(0.02);
  j = harness::take();
  EXPECT_TRUE(has(j, "update:keeper"));
  EXPECT_FALSE(has(j, "start:keeper"));
  EXPECT_TRUE(has(j, "start:new"));

  // A load made at once replaces one the game asked for earlier.
  h.rt.load_scene("missing-scene");
  // A request still waiting would fail at the end of the next frame and leave a line in the log,
  // as the steps further down show, so an empty log proves it was dropped.
  ASSERT_TRUE(h.rt.load_scene_json("next", R"({"entities": []})", errors));
  h.rt.frame(0.02);
  EXPECT_TRUE(h.rt.take_log().empty());

  // A load asked for by the game waits for the end of the frame.
  h.rt.load_scene("missing-scene");
  h.rt.frame(0.02);
  EXPECT_EQ(h.rt.scene_name(), "next");  // the failed load changed nothing
  auto log = h.rt.take_log();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("missing-scene"), std::string::npos);
}

// The upper bound is left out, so range(0, 4) gives 0 to 3. Each value should come up about 10000
// times in 40000 draws, and a deviation of up to 500 is accepted. The seed is fixed, so the
// outcome is the same on every run.
TEST(random, range_stays_in_bounds_and_spreads_evenly) {
  engine::random_source r(42);
  std::map<int, int> counts;
  for (int i = 0; i < 40000; ++i) ++counts[r.range(0, 4)];
  ASSERT_EQ(counts.size(), 4u);
  for (auto [v, n] : counts) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 3);
    EXPECT_NEAR(n, 10000, 500);
  }
  EXPECT_EQ(r.range(5, 5), 5);
  // An empty or reversed range gives back the lower argument instead of failing.
  EXPECT_EQ(r.range(5, 2), 5);
  for (int i = 0; i < 100; ++i) {
    int v = r.range(-3, -1);
    EXPECT_TRUE(v == -3 || v == -2);
    // The distance between these bounds does not fit in an int, so this exercises the widest range
    // that can be asked for.
    int w = r.range(INT_MIN, INT_MAX);
    EXPECT_LT(w, INT_MAX);
  }
  engine::random_source a(7), b(7);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

// A summer adds its weight times its x, so entity i adds i squared and any order gives the same
// total. An adder multiplies the running sum by 3 before adding, so its result depends on who
// comes first.
TEST(shuffle, changes_order_but_not_order_free_results) {
  std::string scene = R"({"entities": [)";
  for (int i = 1; i <= 12; ++i)
    scene += std::string(i > 1 ? "," : "") + R"({"name": "e)" + std::to_string(i) +
             R"(", "position": [)" + std::to_string(i) +
             R"(, 0], "components": [{"class": "summer", "weight": )" + std::to_string(i) +
             R"(}, {"class": "adder", "weight": )" + std::to_string(i) + "}]}";
  scene += "]}";
  // Each run has its own runtime, so the sums and the shuffle state of one run can't leak into the
  // next. No seed means plain scene order.
  auto run = [&](std::optional<std::uint64_t> seed) {
    harness h;
    h.load(scene);
    h.rt.shared<rtest::summer_sum>().sum = 0;
    h.rt.shared<rtest::adder_sum>().sum = 0;
    h.rt.set_shuffle(seed);
    h.frames(10);
    return std::pair{h.rt.shared<rtest::summer_sum>().sum, h.rt.shared<rtest::adder_sum>().sum};
  };
  auto plain = run(std::nullopt), mixed = run(99);
  EXPECT_EQ(plain.first, mixed.first);    // the order-free sum is the same
  EXPECT_NE(plain.second, mixed.second);  // the order-bound one shows the shuffle happened
  EXPECT_EQ(run(99), mixed);              // and a seed repeats
}

// Components without a fixed step (adders) are passed over in that phase;
// beside them, in plain and shuffled order, every step still runs each frame.
TEST(shuffle, steps_run_beside_components_without_them) {
  for (std::optional<std::uint64_t> seed :
       {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{5}}) {
    harness h;
    h.load(R"({"entities": [
      {"name": "B", "components": [{"class": "adder", "weight": 2}]},
      {"name": "A", "components": [{"class": "adder", "weight": 1}, {"class": "probe"}]}]})");
    h.rt.set_shuffle(seed);
    h.rt.shared<rtest::adder_sum>().sum = 0;
    h.frames(5);
    const strings j = harness::take();
    // Five frames give four fixed steps, because in the first frame the probe is started only
    // after the fixed steps have passed.
    EXPECT_EQ(std::count(j.begin(), j.end(), "fixed:A"), 4);  // none before its start
    EXPECT_EQ(std::count(j.begin(), j.end(), "update:A"), 5);
    h.frames(1);
    EXPECT_EQ(harness::take(), (strings{"fixed:A", "update:A"}));
    if (!seed) {  // every frame's update of B then A
      std::int64_t expected = 0;
      // Repeats the adder's formula for six frames with weight 2 before 1, as the scene lists
      // them: the first frame gives 2, then 2 * 3 + 1 = 7, and the second gives 23, then 70.
      for (int f = 0; f < 6; ++f)
        for (int w : {2, 1}) expected = expected * 3 % 1000003 + w;
      EXPECT_EQ(h.rt.shared<rtest::adder_sum>().sum, expected);
    }
  }
}

// The two outlets are independent: the sink gets each line when it is logged, while taking the log
// returns the kept lines and empties them.
TEST(log, goes_to_the_sink_and_is_kept_for_taking) {
  harness h;
  strings sunk;
  h.rt.set_log_sink([&](const std::string& l) { sunk.push_back(l); });
  h.rt.log("one");
  h.rt.log("two");
  EXPECT_EQ(sunk, (strings{"one", "two"}));
  EXPECT_EQ(h.rt.take_log(), (strings{"one", "two"}));
  EXPECT_TRUE(h.rt.take_log().empty());
}

TEST(assets, environment_variable_wins) {
  const char* old = std::getenv("ALIFTAXI_ASSETS");
  // The value is copied because the pointer from getenv() may no longer be valid after the
  // environment is changed. Later the old pointer is only tested for null, to tell a variable that
  // was unset from one that was empty.
  std::string saved = old ? old : "";
  test_kit::set_env("ALIFTAXI_ASSETS", "/some/where");
  EXPECT_EQ(engine::find_assets_dir("x"), "/some/where");
  test_kit::unset_env("ALIFTAXI_ASSETS");
  EXPECT_FALSE(engine::find_assets_dir("x").empty());
  if (old) test_kit::set_env("ALIFTAXI_ASSETS", saved.c_str());
}

}  // namespace
