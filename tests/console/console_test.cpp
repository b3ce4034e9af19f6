// The console against a small scene built in the test: names, values,
// buttons, entities, the store, services, and every kind of bad line.
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kit/counting_store.h"
#include "platform/console/state_hash.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"
#include "platform/store/store.h"

namespace engine {
namespace {

// The test component. A trigger adds 1 to hits and a collision adds 10, so the total tells which
// callback ran.
struct probe : component {
  std::int32_t hits = 0;
  float speed = 1.5f;
  bool armed = false;
  // Holds a real line break, so that `get` has to escape it to keep its answer on one line.
  std::string caption = "two\nlines";
  entity_handle panel;
  entity_handle meter;
  entity_handle other;
  // Left unset by the scene, so it reads as none.
  template_ref shot;

  void on_trigger(entity&) override { ++hits; }
  void on_collision(entity&) override { hits += 10; }
  void bump() { ++hits; }
  void mark() { armed = true; }
  void noise() {
    rt().audio().effect("hit", "Hit");
    rt().log("noise made");
  }
  // Takes over the Other button at run time, as an advert controller does.
  void bind() {
    if (entity* b = resolve(other)) rt().set_button_handler(*b, *this, "mark");
  }
  void boom() { throw std::runtime_error("boom"); }
};
// Class-wide state, registered below as the field `total`; it can be read even when no probe is
// alive.
struct probe_total {
  std::int32_t total = 0;
};
// One registry, built on first use and shared by all the tests. The scene fills the entity
// settings by name, as in "panel": "@Panel"; the names given here are the ones console lines use
// after `probe.`.
const registry& classes() {
  static const registry r = [] {
    registry r;
    r.add(class_def<probe>("probe")
              .setting("panel", &probe::panel)
              .setting("meter", &probe::meter)
              .setting("other", &probe::other)
              .setting("shot", &probe::shot)
              .setting("speed", &probe::speed)
              .field("hits", &probe::hits)
              .field("armed", &probe::armed)
              .field("caption", &probe::caption)
              .shared("total", &probe_total::total)
              .op("bump", &probe::bump)
              .op("mark", &probe::mark)
              .op("noise", &probe::noise)
              .op("bind", &probe::bind)
              .op("boom", &probe::boom)
              .build());
    return r;
  }();
  return r;
}

// Eight entities, each there for a case: names with spaces and brackets for quoting and globs, a
// hidden panel, a slider that answers with its value, a colour above 1, and two buttons bound to
// probe.noise of which only Other can be pressed.
const char* scene_json = R"json({
  "entities": [
    {"name": "p", "tag": "hero", "position": [1, 2],
     "shape": {"form": "rect", "color": [2, 0.5, 0, 1]},
     "colliders": [{"box": [1, 1], "sensor": true}],
     "components": [{"class": "probe", "panel": "@Panel", "meter": "@Meter", "other": "@Other"}]},
    {"name": "t (3)(Clone)", "position": [0.3, -4], "colliders": [{"box": [1, 1]}]},
    {"name": "t (4)(Clone)", "position": [5, 5]},
    {"name": "Panel", "shown": false, "ui": {"size": [200, 50]}, "label": {"text": "Paused"}},
    {"name": "Meter", "ui": {"size": [200, 20]}, "slider": {"min": 0, "max": 10, "value": 4}},
    {"name": "Go", "ui": {"anchor": [0.1, 0.1], "size": [100, 50]}, "button": {"op": "probe.bump"}},
    {"name": "Off", "ui": {"anchor": [0.3, 0.1], "size": [100, 50]},
     "button": {"op": "probe.noise", "pressable": false}},
    {"name": "Other", "ui": {"anchor": [0.5, 0.1], "size": [100, 50]}, "button": {"op": "probe.noise"}}
  ]
})json";

// Each test gets its own runtime, services, store and freshly loaded scene, so hits and total
// start at 0 and no test depends on another.
class console_test : public testing::Test {
 protected:
  console_test() : rt(classes(), {"assets", 1}), services({}, {}), con(rt, &services) {
    auto s = std::make_unique<counting_store>();
    // The raw pointer is taken before the move, as the runtime owns the store from then on; the
    // tests use it only to read the commit count.
    store_ = s.get();
    rt.set_store(std::move(s));
    rt.set_services(services.interfaces());
    std::vector<load_error> errors;
    EXPECT_TRUE(rt.load_scene_json("probe", scene_json, errors))
        << (errors.empty() ? "" : errors.front().text());
    say("frame");  // components start
  }
  // services is declared after rt and so is destroyed before it. Detaching it here keeps the
  // runtime from holding interfaces of a dead object while it is torn down.
  ~console_test() override { rt.set_services({}); }

  // execute may give no answer at all; the placeholder keeps that apart from an empty answer in a
  // failed comparison.
  std::string say(const std::string& line) {
    auto a = con.execute(line);
    return a ? *a : "(no answer)";
  }
  // Each line with its expected answer, in order.
  void script(const std::vector<std::pair<std::string, std::string>>& lines) {
    for (const auto& [line, expected] : lines) EXPECT_EQ(say(line), expected) << line;
  }

  // The order of these members matters: con is built from rt and services, so both must come
  // first.
  runtime rt;
  local_services services;
  console con;
  counting_store* store_ = nullptr;
};

TEST_F(console_test, reads_fields_as_the_game_holds_them) {
  script({
      {"get probe.hits", "0"},
      {"get probe.speed", "1.5"},
      {"get probe.armed", "false"},
      {"get probe.caption", "two\\nlines"},
      {"get probe.total", "0"},
      {"get probe.panel", "Panel"},
      {"get probe.meter", "4"},  // a slider answers its value
      {"get probe.shot", "none"},
      {"text probe.panel", "Paused"},
      {"shown probe.panel", "false"},
      {"shown probe.meter", "true"},
      {"color probe", "[2,0.5,0,1]"},  // as set, unclamped
      {"scene", "probe"},
      {"components", "[\"probe\"]"},
  });
}

// Values are not converted: 2.5 is not rounded into an integer and 1 does not stand for true. The
// last line reads hits again to show that the refused write left it at 0.
TEST_F(console_test, set_writes_shared_and_instance_fields_of_their_type) {
  script({
      {"set probe.total 7", "ok"},
      {"get probe.total", "7"},
      {"set probe.speed -99580", "ok"},
      {"get probe.speed", "-99580"},
      {"set probe.armed true", "ok"},
      {"get probe.armed", "true"},
      {"set probe.hits 2.5", "error: probe.hits is a 32-bit integer, got 2.5"},
      {"set probe.armed 1", "error: probe.armed is a boolean: true or false, got 1"},
      {"set probe.speed inf", "error: probe.speed is a finite float, got inf"},
      {"set probe.caption x",
       "error: set writes only boolean, integer and float fields; probe.caption is of type text"},
      {"set probe.panel x",
       "error: set writes only boolean, integer and float fields; probe.panel is of type entity"},
      {"get probe.hits", "0"},
  });
}

// The errors tell apart a bad form, an unknown class, an unknown field and a field of the wrong
// kind. `text probe` does find its entity, p, and fails only because p has no label. The last two
// lines check that no refused call, contact or load had an effect.
TEST_F(console_test, unknown_names_are_errors_that_change_nothing) {
  script({
      {"get nobody.x", "error: unknown class nobody"},
      {"get probe.nothing", "error: probe has no field nothing"},
      {"get probe", "error: expected CLASS.FIELD, got probe"},
      {"get .x", "error: expected CLASS.FIELD, got .x"},
      {"call probe.nothing", "error: probe has no operation nothing"},
      {"text probe.speed", "error: probe.speed does not refer to an entity"},
      {"text probe.shot", "error: probe.shot does not refer to an entity"},
      {"text probe", "error: the entity p has no label"},
      {"move ghost 1 1", "error: no live entity named ghost"},
      {"contact p ghost", "error: no live entity named ghost"},
      {"contact p p", "error: an entity cannot touch itself"},
      {"load nowhere", "error: no scene named nowhere"},
      {"frobnicate", "error: unknown command frobnicate"},
      {"get probe.hits", "0"},
      {"scene", "probe"},
  });
}

// Reading `sounds` empties it, hence the [] on the second request. probe.mark exists from the
// start but no button carries it, which is a different error from an unknown operation. After
// bind, Other answers to mark, and the one button left with noise is Off, which cannot be pressed.
TEST_F(console_test, press_finds_the_shown_pressable_button_of_its_binding) {
  script({
      {"press probe.bump", "ok"},
      {"get probe.hits", "1"},
      {"press probe.noise", "ok"},  // Off is not pressable; Other carries the same binding
      {"sounds", "[\"effect Hit\"]"},
      {"sounds", "[]"},
      {"log", "[\"noise made\"]"},
      {"press probe.mark", "error: no shown, pressable button bound to probe.mark"},
      {"call probe.bind", "ok"},
      // The run-time handler replaces Other's scene binding.
      {"press probe.mark", "ok"},
      {"get probe.armed", "true"},
      {"press probe.noise", "error: no shown, pressable button bound to probe.noise"},
      {"press probe.nothing", "error: probe has no operation nothing"},
      {"press probe", "error: expected CLASS.OP, got probe"},
  });
}

// The exception thrown by boom becomes an error answer instead of ending the console, and the next
// line still finds the two bumps in place.
TEST_F(console_test, call_runs_an_operation_and_survives_one_that_throws) {
  script({
      {"call probe.bump", "ok"},
      {"call probe.bump", "ok"},
      {"get probe.hits", "2"},
      {"call probe.boom", "error: internal: boom"},
      {"get probe.hits", "2"},
  });
}

// Without quotes the pattern splits at its space into two arguments, hence the usage error.
// Brackets in a pattern stand for themselves, and a bare `count` includes the hidden Panel. After
// the move, 0.3 is written in its shortest form, not with the digits of the nearest float.
TEST_F(console_test, list_and_count_match_names_by_glob_in_scene_order) {
  script({
      {"count", "8"},
      {"count t (?)(Clone)", "error: usage: count [GLOB]"},
      {"count \"t (?)(Clone)\"", "2"},
      {"count *Clone*", "2"},
      {"count nothing*", "0"},
      {"list p", R"([{"name":"p","tag":"hero","shown":true,"x":1,"y":2,"components":["probe"]}])"},
      {"list Pan?l", R"([{"name":"Panel","tag":"","shown":false,"x":0,"y":0,"components":[]}])"},
      {"list zzz", "[]"},
      {"move p 0.3 -4", "ok"},
      {"list p",
       R"([{"name":"p","tag":"hero","shown":true,"x":0.3,"y":-4,"components":["probe"]}])"},
  });
}

// The probe sits on p, which is named first in one command and second in the other; it is called
// both times, and hits goes from 0 to 1 to 11.
TEST_F(console_test, contact_and_collide_run_the_callbacks) {
  script({
      {"contact p \"t (3)(Clone)\"", "ok"},
      {"get probe.hits", "1"},
      {"collide \"t (3)(Clone)\" p", "ok"},
      {"get probe.hits", "11"},
  });
}

TEST_F(console_test, frames_and_runs_count_their_frames) {
  // Counted from here because the fixture has already run a frame.
  const auto before = rt.frame_count();
  script({
      {"frame", "ok"},
      {"frame 3", "ok"},
      {"frame 2 0.5", "ok"},
      {"run 1", "ok"},          // 60 frames of 1/60 s, not 61
      {"run 0.05 0.02", "ok"},  // 3 frames
      {"run 0", "ok"},
      {"frame 0", "ok"},
      {"frame 1000001", "error: at most 1000000 frames a command"},
      {"frame x", "error: frame count must be a whole number, got x"},
      {"frame 1 2 3", "error: usage: frame [N] [DT]"},
      {"run", "error: usage: run SECONDS [DT]"},
      {"run -1", "error: SECONDS must be a number of seconds, got -1"},
  });
  // The sum is 69. A run lasts until its seconds are covered, so 0.05 s at 0.02 s a frame takes 3
  // frames, not 2; the zero counts and the refused lines add none.
  EXPECT_EQ(rt.frame_count() - before, 1u + 3u + 2u + 60u + 3u);
}

TEST_F(console_test, pointer_edges_reach_the_next_frame_and_held_carries_over) {
  script({{"pointer down", "ok"}, {"frame", "ok"}});
  // pressed and released last for one frame, while held stays true from the press until the
  // release. The checks therefore follow a `frame`, which is when the queued edges take effect.
  EXPECT_TRUE(rt.pointer().pressed);
  EXPECT_TRUE(rt.pointer().held);
  script({{"frame", "ok"}});
  EXPECT_FALSE(rt.pointer().pressed);
  EXPECT_TRUE(rt.pointer().held);
  script({{"pointer up", "ok"}, {"frame", "ok"}});
  EXPECT_TRUE(rt.pointer().released);
  EXPECT_FALSE(rt.pointer().held);
  // Down and up before one frame: a press and a release in that frame.
  script({{"pointer down", "ok"}, {"pointer up", "ok"}, {"frame", "ok"}});
  EXPECT_TRUE(rt.pointer().pressed);
  EXPECT_TRUE(rt.pointer().released);
  EXPECT_EQ(say("pointer sideways"), "error: usage: pointer down|up");
}

// A value that cannot be read is refused before anything is written: after the failed float,
// playtoken still holds int 10, its type included.
TEST_F(console_test, store_commands) {
  script({
      {"store get Time", "missing"},
      {"store set Time float 37.6", "ok"},
      {"store get Time", "float 37.6"},
      {"store set playtoken int 10", "ok"},
      {"store get playtoken", "int 10"},
      {"store keys", R"(["Time","playtoken"])"},
      {"store set playtoken float x", "error: not a finite float: x"},
      {"store set \"\" int 1", "error: the key must not be empty"},
      {"store get playtoken", "int 10"},
      {"store clear", "ok"},
      {"store keys", "[]"},
  });
}

// A seed may not be negative, and `shuffle` takes a number or `off` but not `on`. The frames in
// between run with shuffling switched on.
TEST_F(console_test, seed_and_shuffle) {
  script({
      {"seed 5", "ok"},
      {"seed -1", "error: the seed is a whole number, got -1"},
      {"shuffle 9", "ok"},
      {"frame 3", "ok"},
      {"shuffle off", "ok"},
      {"shuffle on", "error: usage: shuffle N | shuffle off"},
      {"screenshot shot.png", "error: screenshot needs --render"},
  });
}

TEST_F(console_test, ads_events_are_queued_until_the_next_frame) {
  // Writes each callback down as one line of text, so that the events, their arguments and their
  // order can be checked in a single comparison.
  struct listener : ads_listener {
    std::vector<std::string> heard;
    void on_initialized() override { heard.push_back("initialized"); }
    void on_init_failed(const std::string& c, const std::string& m) override {
      heard.push_back("init-failed " + c + " " + m);
    }
    void on_loaded(const std::string& u) override { heard.push_back("loaded " + u); }
    void on_load_failed(const std::string& u, const std::string& c, const std::string& m) override {
      heard.push_back("load-failed " + u + " " + c + " " + m);
    }
    void on_show_start(const std::string& u) override { heard.push_back("show-start " + u); }
    void on_show_click(const std::string& u) override { heard.push_back("show-click " + u); }
    void on_show_complete(const std::string& u, show_completion s) override {
      heard.push_back("show-complete " + u + " " + std::to_string(static_cast<int>(s)));
    }
    void on_show_failed(const std::string& u, const std::string& c, const std::string& m) override {
      heard.push_back("show-failed " + u + " " + c + " " + m);
    }
  } l;
  // initialize and load are given the listener but show is not, which the call log marks as
  // nolistener. Like `sounds`, `ads calls` empties its list when read.
  services.ads.initialize("game", false, &l);
  services.ads.load("Rewarded_Android", &l);
  services.ads.show("Rewarded_Android");
  script({
      {"ads calls",
       R"(["initialize game test=false","load Rewarded_Android","show Rewarded_Android nolistener"])"},
      {"ads calls", "[]"},
      {"ads initialized", "ok"},
      {"ads init-failed NO_NETWORK \"no network\"", "ok"},
      {"ads loaded Rewarded_Android", "ok"},
      {"ads load-failed U NO_FILL empty", "ok"},
      {"ads show-start U", "ok"},
      {"ads show-click U", "ok"},
      {"ads show-complete U SKIPPED", "ok"},
      {"ads show-failed U NOT_READY later", "ok"},
      {"ads show-complete U MAYBE",
       "error: the completion is COMPLETED, SKIPPED or UNKNOWN, got MAYBE"},
      {"ads loaded", "error: usage: ads loaded UNIT"},
      {"ads exploded", "error: unknown advertising event exploded"},
  });
  EXPECT_TRUE(l.heard.empty());  // nothing between commands
  say("frame");
  // Eight events arrive in the order they were queued, and SKIPPED reaches the listener as the
  // value 1. The three refused lines (MAYBE, the missing unit, exploded) queued nothing.
  EXPECT_EQ(l.heard, (std::vector<std::string>{
                         "initialized", "init-failed NO_NETWORK no network",
                         "loaded Rewarded_Android", "load-failed U NO_FILL empty", "show-start U",
                         "show-click U", "show-complete U 1", "show-failed U NOT_READY later"}));
  // l is a local of this test and services outlives it, so the service must drop its pointer
  // before l goes out of scope.
  services.ads.forget(&l);
  say("ads initialized");
  say("frame");
  EXPECT_EQ(l.heard.size(), 8u);  // a listener gone hears nothing more
}

// Each answer settles the one pending operation. A launch cannot be answered before it is asked
// for, and a second request-done fails even before the next frame, because the first has already
// used up the request.
TEST_F(console_test, review_events_complete_the_pending_operation) {
  services.review.create_manager();
  auto request = services.review.request_flow();
  script({
      {"review calls", R"(["create","request"])"},
      {"review launch-done", "error: no review launch is pending"},
      {"review request-done NO_PLAY_STORE", "ok"},
      {"review request-done", "error: no review request is pending"},
  });
  // The command was accepted, but the operation shows as done only once a frame has run.
  EXPECT_FALSE(request->done);
  say("frame");
  EXPECT_TRUE(request->done);
  EXPECT_EQ(request->error, "NO_PLAY_STORE");
  auto launch = services.review.launch_flow("info");
  script({{"review launch-done", "ok"}, {"frame", "ok"}});
  EXPECT_TRUE(launch->done);
  // With no error word after launch-done, the operation ends with an empty error, which is how
  // success reads.
  EXPECT_EQ(launch->error, "");
}

TEST_F(console_test, ranking_lists_what_was_sent_oldest_first) {
  // Nothing sent yet is an empty list, not an error.
  EXPECT_EQ(say("ranking"), "[]");
  services.ranking.submit_and_show(0, 37);
  services.ranking.submit_and_show(0, 250);
  EXPECT_EQ(say("ranking"), R"([{"board":0,"score":37},{"board":0,"score":250}])");
}

// The single ok belongs to the first line: the empty line, the comment and quit itself print
// nothing. Key b stays absent because reading ends at quit.
TEST_F(console_test, quit_commits_the_store_and_ends_the_run) {
  std::istringstream in("store set a int 1\n\n# a comment\nquit\nstore set b int 2\n");
  std::ostringstream out;
  // Compared with the count before the run rather than with zero, so that only a commit made by
  // the run itself passes.
  const int commits = store_->commits;
  EXPECT_EQ(con.run(in, out), 0);
  EXPECT_EQ(out.str(), "ok\n");
  EXPECT_GT(store_->commits, commits);
  EXPECT_FALSE(rt.store().has("b"));
}

TEST_F(console_test, end_of_input_commits_too) {
  std::istringstream in("store set a int 1");  // no newline at the end
  std::ostringstream out;
  const int commits = store_->commits;
  EXPECT_EQ(con.run(in, out), 0);
  EXPECT_EQ(out.str(), "ok\n");
  EXPECT_GT(store_->commits, commits);
}

// The plain console answers an error and reads on; with the first option true, the run stops
// there. The second `scene` is never answered, so probe appears once.
TEST_F(console_test, strict_ends_at_the_first_error_with_status_one) {
  console strict(rt, &services, {true, nullptr});
  std::istringstream in("scene\nbogus\nscene\n");
  std::ostringstream out;
  EXPECT_EQ(strict.run(in, out), 1);
  EXPECT_EQ(out.str(), "probe\nerror: unknown command bogus\n");
}

// Each bad line gives exactly one error. The tail of an overlong line is thrown away rather than
// read as further commands, and the good line after the bad ones is still answered.
TEST_F(console_test, huge_and_binary_lines_are_refused_and_the_run_goes_on) {
  std::string input(200000, 'x');
  input += "\n";
  // The explicit length, 14 + 1 + 4 = 19, keeps the NUL and what follows it. Without it the string
  // would end at the NUL and become a valid command.
  input += std::string("get probe.hits\0junk", 19) + "\n";
  // The bytes FF and FE occur nowhere in valid UTF-8.
  input += "get \xFF\xFE\n";
  input += "scene\r\n";                     // a Windows line end is fine
  input += "\"" + std::string(70000, 'y');  // a last line, cut, without newline
  std::istringstream in(input);
  std::ostringstream out;
  EXPECT_EQ(con.run(in, out), 0);
  EXPECT_EQ(out.str(),
            "error: line longer than 65536 bytes\n"
            "error: the line is not text (control characters or bad UTF-8)\n"
            "error: the line is not text (control characters or bad UTF-8)\n"
            "probe\n"
            "error: line longer than 65536 bytes\n");
}

// No scene is loaded and no services are given. Commands that need neither still answer, with
// none, an empty list or 0, while an instance field fails for want of a live probe.
TEST(console_without_services, service_commands_are_not_available) {
  runtime rt(classes(), {"assets", 1});
  console con(rt, nullptr);
  for (const char* line : {"ads calls", "review calls", "ranking"})
    EXPECT_EQ(*con.execute(line), "error: not available");
  EXPECT_EQ(*con.execute("scene"), "none");
  EXPECT_EQ(*con.execute("components"), "[]");
  EXPECT_EQ(*con.execute("count"), "0");
  EXPECT_EQ(*con.execute("get probe.hits"), "error: no live probe in the scene");
  EXPECT_EQ(*con.execute("get probe.total"), "0");  // class-wide state needs no instance
}

// The command must agree with state_hash called directly. Setting one key changes the answer, so
// the store is part of what is hashed.
TEST_F(console_test, state_answers_the_hash_a_recording_ends_with) {
  const std::string before = say("state");
  EXPECT_EQ(before, state_hash(rt));
  EXPECT_EQ(say("state"), before) << "asking changes nothing";
  say("store set playtoken int 4");
  EXPECT_NE(say("state"), before);
  EXPECT_EQ(say("state now"), "error: usage: state");
}

}  // namespace
}  // namespace engine
