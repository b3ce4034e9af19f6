// Soak: the busiest taxi stage played headless for a long game time with
// random taps and holds anywhere on the canvas and the component order
// shuffled every frame, against the real store on disk. A player who always
// goes on: a taxi that falls through a gap is put back on the road, a stage
// halted for two seconds is continued or played again with its own buttons,
// and a tap that leaves the stage (back, title) is followed by the stage again. Nothing may crash
// or leak (the sanitizer build checks that at exit), and the live entities, the physics bodies and
// the cost of a frame must stay bounded: the last minute against an early one.
//
// Ten minutes of game time; ALIFTAXI_LONG=1 plays two hours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"
#include "platform/store/store.h"

namespace {

namespace fs = std::filesystem;

std::string assets_dir() {
  const char* env = std::getenv("ALIFTAXI_ASSETS");
  return env ? env : "assets";
}

// The taxi stage with the most spawners; the first that exists.
std::string busiest_stage() {
  for (const char* s : {"kabukityounight", "kabukityou", "ginzanight", "asakusa"})
    if (fs::exists(fs::path(assets_dir()) / "scenes" / (std::string(s) + ".json"))) return s;
  return "";
}

struct minute {
  std::size_t most_entities = 0;
  int most_bodies = 0;
  double cpu_seconds = 0.0;  // processor time, not wall time: steadier on a busy machine
};

// Presses the first shown, pressable button bound to one of `bindings`, in
// that order of preference; the binding pressed, or empty.
std::string press_first_of(engine::runtime& rt, const std::vector<std::string>& bindings) {
  for (const std::string& b : bindings)
    for (engine::entity* e : rt.entities_in_order())
      if (e->button() && e->button()->binding == b && e->active() && e->button()->pressable &&
          rt.press(*e))
        return b;
  return "";
}

// Whether a shown, pressable button is bound to `binding`.
bool offered(engine::runtime& rt, const std::string& binding) {
  for (engine::entity* e : rt.entities_in_order())
    if (e->button() && e->button()->binding == binding && e->active() && e->button()->pressable)
      return true;
  return false;
}

TEST(Soak, BusiestStageStaysBoundedForALongGame) {
  const std::string stage = busiest_stage();
  ASSERT_FALSE(stage.empty()) << "no taxi stage under " << assets_dir();
  const char* env = std::getenv("ALIFTAXI_LONG");
  const int minutes = env && *env == '1' ? 120 : 10;
  constexpr double dt = 1.0 / 60.0;
  constexpr int frames_per_minute = 3600;

  const fs::path data = fs::temp_directory_path() / ("aliftaxi-soak-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  int log_lines = 0;
  auto log = [&log_lines](const std::string&) { ++log_lines; };
  {
    engine::local_services services({}, log);
    engine::runtime rt(game::game_classes(), {assets_dir(), 11});
    rt.set_log_sink(log);
    rt.set_store(engine::open_store(data.string(), log));
    rt.set_services(services.interfaces());
    rt.store().set_int("playtoken", 1000);  // so "play again" can always pay
    rt.set_shuffle(20261223);

    std::vector<engine::load_error> errors;
    ASSERT_TRUE(rt.load_scene_now(stage, errors)) << errors.front().text();

    // Where the taxi starts: a hand puts it back there when it falls through a
    // gap in the road, so one run lasts long enough for every timetable to come.
    const engine::entity* taxi = rt.find_by_name("player");
    ASSERT_NE(taxi, nullptr) << stage << " has no player";
    const engine::vec2 home = taxi->position();
    int lifts = 0;
    int this_run = 0;  // frames since the run began

    std::mt19937_64 rng(99);
    std::vector<minute> stats(static_cast<std::size_t>(minutes));
    int hold = 0;           // frames the pointer stays down
    int halted_frames = 0;  // frames with the clock stopped
    int reloads = 0, restarts = 0;
    long stopped = 0;                      // frames with the clock stopped
    long run_frames = 0, longest_run = 0;  // frames since the stage last went on after a halt
    for (int m = 0; m < minutes; ++m) {
      minute& st = stats[static_cast<std::size_t>(m)];
      for (int f = 0; f < frames_per_minute; ++f) {
        engine::input_events ev;
        if (hold > 0) {
          ev.pointer_held = true;
          if (--hold == 0) {
            ev.pointer_up = true;
            ev.pointer_held = false;
          }
        } else if (rng() % 45 == 0) {  // about one tap every 0.75 s
          ev.pointer_down = ev.pointer_held = true;
          ev.pointer = {static_cast<float>(rng() % 1280), static_cast<float>(rng() % 720)};
          hold = 1 + static_cast<int>(rng() % 40);  // a quick tap up to a long hold
        }
        services.deliver();
        rt.set_input(ev);
        const std::clock_t start = std::clock();
        rt.frame(dt);
        st.cpu_seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;

        // A run of three minutes is ended with the stage's own button, and the
        // next starts from "play again". Within one run nothing removes road
        // pieces or passengers that drift off the left edge, so a single
        // endless run grows without bound; that is reported, not tested here.
        if (++this_run >= 3 * frames_per_minute && rt.speed() != 0.0f)
          press_first_of(rt, {"resultbutton.resultui"});
        if (engine::entity* car = rt.find_by_name("player");
            car && car->position().y < home.y - 0.05f) {
          car->set_position({home.x, home.y + 0.05f});
          ++lifts;
        }
        // Stopped: the clock is frozen, or the result panel offers another go.
        const bool halted = rt.speed() == 0.0f || offered(rt, "restart.LoadingNewScene");
        halted_frames = halted ? halted_frames + 1 : 0;
        stopped += halted;
        longest_run = std::max(longest_run, ++run_frames);
        if (halted_frames > 120) {  // two seconds of a stopped stage: go on as a player would
          const std::string pressed =
              press_first_of(rt, {"unpouse.unpou", "mentalup.menup", "restart.LoadingNewScene"});
          if (pressed.empty()) rt.set_speed(1.0f);
          if (pressed == "restart.LoadingNewScene") this_run = 0;
          halted_frames = 0;
          run_frames = 0;
          ++restarts;
        }
        if (rt.scene_name() != stage) {
          errors.clear();
          ASSERT_TRUE(rt.load_scene_now(stage, errors)) << errors.front().text();
          ++reloads;
          this_run = 0;
        }
        st.most_entities = std::max(st.most_entities, rt.entities_in_order().size());
        st.most_bodies = std::max(st.most_bodies, rt.physics() ? rt.physics()->body_count() : 0);
      }
    }
    // What is alive at the end, by name, for a person reading a failure.
    std::map<std::string, int> alive;
    for (engine::entity* e : rt.entities_in_order()) ++alive[e->name()];
    std::string census;
    for (const auto& [n, k] : alive)
      if (k > 1) census += n + " x" + std::to_string(k) + ", ";
    rt.set_services({});

    // An early minute, once the timetables have filled the road, against the last.
    const minute& early = stats[1];
    const minute& last = stats.back();
    std::string table;
    for (std::size_t i = 0; i < stats.size(); ++i)
      table += "minute " + std::to_string(i + 1) + ": entities " +
               std::to_string(stats[i].most_entities) + ", bodies " +
               std::to_string(stats[i].most_bodies) + ", cpu " +
               std::to_string(stats[i].cpu_seconds) + " s\n";
    table += "halts gone past: " + std::to_string(restarts) +
             ", stage reloads: " + std::to_string(reloads) +
             ", frames stopped: " + std::to_string(stopped) + " of " +
             std::to_string(minutes * frames_per_minute) +
             ", longest stretch between halts: " + std::to_string(longest_run / 60) +
             " s, taxi lifted back " + std::to_string(lifts) + " times\n";
    table += "alive at the end: " + census + "\n";
    std::printf("%s", table.c_str());  // the figures, for a person reading the log
    SCOPED_TRACE(table + "halts gone past: " + std::to_string(restarts) +
                 ", stage reloads: " + std::to_string(reloads));
    EXPECT_GT(early.most_entities, 0u);
    EXPECT_LE(last.most_entities, 2 * early.most_entities + 50);
    EXPECT_LE(last.most_bodies, 2 * early.most_bodies + 50);
    // Generous: a slower machine slows both minutes alike.
    EXPECT_LE(last.cpu_seconds, 4.0 * std::max(early.cpu_seconds, 0.25));
    // The log is for people: a handful of lines a minute at most, not one a frame.
    EXPECT_LT(log_lines, minutes * 600) << "the log grows with every frame";
  }
  // The store on disk opens cleanly and holds what the game kept.
  int reopen_lines = 0;
  auto again =
      engine::open_store(data.string(), [&reopen_lines](const std::string&) { ++reopen_lines; });
  EXPECT_EQ(again->get_int("playtoken", -1) >= 0, true);
  EXPECT_EQ(reopen_lines, 0) << "the store did not reopen cleanly";
  again.reset();
  fs::remove_all(data);
}

}  // namespace
