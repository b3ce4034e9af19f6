// Soak: the busiest taxi stage played headless for a long game time with
// random taps and holds anywhere on the canvas and the component order
// shuffled every frame, against the real store on disk. A player who always
// goes on: a taxi that falls into a gap jumps to get out, a stage halted for
// two seconds is continued or played again with its own buttons, a run is
// ended after three minutes with its own button, and a tap that leaves the
// stage (back, title) is followed by the way back to it through the menus.
// Everything it does is input, given through the window's frame loop and
// recorded as a window records a session; a failing soak leaves its
// recording beside the failure (soak-STAGE.rec in the build folder), which
// `aliftaxi --replay` plays again exactly. Nothing may crash or leak (the
// sanitizer build checks that at exit), and the live entities, the physics
// bodies and the cost of a frame must stay bounded: the last minute against
// an early one.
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
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/console/state_hash.h"
#include "platform/host/recording.h"
#include "platform/host/session.h"
#include "platform/host/window_loop.h"
#include "platform/present/null_presenter.h"
#include "platform/runtime/entity.h"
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

// The centre of the first shown, pressable button bound to one of
// `bindings`, in that order of preference (of any binding when empty).
std::optional<engine::vec2> button_at(engine::runtime& rt,
                                      const std::vector<std::string>& bindings) {
  for (const std::string& b : bindings)
    for (engine::entity* e : rt.entities_in_order())
      if (e->button() && e->button()->binding == b && e->active() && e->button()->pressable)
        return engine::canvas_rect(*e).center();
  return std::nullopt;
}
std::optional<engine::vec2> named_button_at(engine::runtime& rt, const std::string& name) {
  for (engine::entity* e : rt.entities_in_order())
    if (e->name() == name && e->button() && e->active() && e->button()->pressable)
      return engine::canvas_rect(*e).center();
  return std::nullopt;
}

// Whether a shown, pressable button is bound to `binding`.
bool offered(engine::runtime& rt, const std::string& binding) {
  return button_at(rt, {binding}).has_value();
}

// The way back to `stage` from wherever a tap has taken the player.
std::optional<engine::vec2> way_back(engine::runtime& rt, const std::string& stage) {
  const std::string& scene = rt.scene_name();
  if (scene == "title") return named_button_at(rt, "taxisseanButton");
  if (scene == "taxi") return named_button_at(rt, "SelectButton");
  if (scene == "select") return named_button_at(rt, stage + "Button");
  if (auto back = named_button_at(rt, "BackButton")) return back;
  return button_at(rt, {"titlesean.LoadingNewScene"});
}

// The window's events, as the soak's hands give them.
class hands final : public engine::presenter {
 public:
  engine::input_events ev;
  void poll(engine::input_events& out) override { out = ev; }
  void draw(const engine::frame_view&) override {}
  bool screenshot(const std::string&, std::string& error) override {
    error = "no pictures";
    return false;
  }
  bool has_window() const override { return false; }
};

TEST(soak, busiest_stage_stays_bounded_for_a_long_game) {
  const std::string stage = busiest_stage();
  ASSERT_FALSE(stage.empty()) << "no taxi stage under " << assets_dir();
  const char* env = std::getenv("ALIFTAXI_LONG");
  const int minutes = env && *env == '1' ? 120 : 10;
  const double dt = engine::whole_microseconds(1.0 / 60.0);  // as a recording keeps it
  constexpr int frames_per_minute = 3600;

  const fs::path data = fs::temp_directory_path() / ("aliftaxi-soak-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  int log_lines = 0;
  auto log = [&log_lines](const std::string&) { ++log_lines; };
  // The recording of the session, kept beside the failure when it fails.
  const fs::path recording = fs::current_path() / ("soak-" + stage + ".rec");
  std::string ended;  // the state the session ended in
  {
    engine::local_services_options so;
    so.simulate = true;  // as in the window, which the recording replays in
    so.data_dir = data.string();
    so.ads.seed = 11;
    engine::local_services services(so, log);
    engine::runtime rt(game::game_classes(), {assets_dir(), 11});
    rt.set_log_sink(log);
    rt.set_store(engine::open_store(data.string(), log));
    rt.set_services(services.interfaces());
    rt.store().set_int("playtoken", 1000);  // so "play again" can always pay
    for (int k = 1; k <= 8; ++k)
      rt.store().set_int("passcou" + std::to_string(k), 200);  // every district open
    rt.store().commit();
    constexpr std::uint64_t shuffle = 20261223;
    rt.set_shuffle(shuffle);
    engine::recording_writer writer;
    {
      engine::recording_start start = engine::recording_start_of(11, stage, rt.store(), {});
      start.shuffle = shuffle;
      std::string error;
      ASSERT_TRUE(writer.open(recording.string(), start, error)) << error;
    }

    std::vector<engine::load_error> errors;
    ASSERT_TRUE(rt.load_scene_now(stage, errors)) << errors.front().text();
    hands window;
    auto audio = engine::make_null_audio();
    engine::window_loop loop(rt, services, window, *audio, false);
    loop.record_into(&writer);

    // Where the taxi starts: below it, it has fallen into a gap in the road
    // and jumps to get out, so one run lasts long enough for every timetable.
    const engine::entity* taxi = rt.find_by_name("player");
    ASSERT_NE(taxi, nullptr) << stage << " has no player";
    const engine::vec2 home = taxi->position();
    int jumps_out = 0;
    int this_run = 0;  // frames since the run began

    std::mt19937_64 rng(99);
    std::vector<minute> stats(static_cast<std::size_t>(minutes));
    int hold = 0;          // frames the pointer stays down
    bool release = false;  // a tap of the hands goes up in this frame
    struct press {
      bool due = false;
      engine::vec2 at;
      int frames = 0;       // held this many frames after the one it goes down in; 0: a tap
    } wanted;               // a press the hands want next
    int halted_frames = 0;  // frames with the clock stopped
    int away = 0;           // frames spent off the stage
    int reloads = 0, restarts = 0, stuck = 0;
    long stopped = 0;                      // frames with the clock stopped
    long run_frames = 0, longest_run = 0;  // frames since the stage last went on after a halt
    for (int m = 0; m < minutes; ++m) {
      minute& st = stats[static_cast<std::size_t>(m)];
      for (int f = 0; f < frames_per_minute; ++f) {
        engine::input_events& ev = window.ev;
        const engine::vec2 at = ev.pointer;
        ev = {};
        ev.pointer = at;
        if (release) {
          ev.pointer_up = true;
          release = false;
        } else if (hold > 0) {
          ev.pointer_held = true;
          if (--hold == 0) {
            ev.pointer_up = true;
            ev.pointer_held = false;
          }
        } else if (wanted.due) {
          ev.pointer = wanted.at;
          ev.pointer_down = ev.pointer_held = true;
          hold = wanted.frames;
          release = hold == 0;
          wanted.due = false;
        } else if (rng() % 45 == 0) {  // about one tap every 0.75 s
          ev.pointer_down = ev.pointer_held = true;
          ev.pointer = {static_cast<float>(rng() % 1280), static_cast<float>(rng() % 720)};
          hold = 1 + static_cast<int>(rng() % 40);  // a quick tap up to a long hold
        }
        const std::clock_t start = std::clock();
        loop.step(dt);
        st.cpu_seconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        ++this_run;

        if (rt.scene_name() != stage) {
          // Left the stage: the way back through the menus, a tap a second.
          if (++away % 60 == 30 && !wanted.due) {
            const auto next = way_back(rt, stage);
            ASSERT_TRUE(next || away < 600)
                << "no way back to " << stage << " from " << rt.scene_name();
            if (next) wanted = {true, *next, 0};
          }
        } else {
          if (away > 0) {
            ++reloads;
            this_run = 0;
          }
          away = 0;
          // A run of three minutes is ended with the stage's own button, and
          // the next starts from "play again".
          if (this_run >= 3 * frames_per_minute && rt.speed() != 0.0f && !wanted.due)
            if (auto end = button_at(rt, {"resultbutton.resultui"})) wanted = {true, *end, 0};
          // Fallen into a gap: jump (a long press charges where the jump is charged).
          if (engine::entity* car = rt.find_by_name("player");
              car && car->position().y < home.y - 0.05f && !wanted.due && hold == 0 &&
              this_run % 20 == 0) {
            wanted = {true, {640.0f, 420.0f}, 12};
            ++jumps_out;
          }
        }
        // Stopped: the clock is frozen, or the result panel offers another go.
        const bool halted = rt.speed() == 0.0f || offered(rt, "restart.LoadingNewScene");
        halted_frames = halted ? halted_frames + 1 : 0;
        stopped += halted;
        longest_run = std::max(longest_run, ++run_frames);
        if (halted_frames > 120) {  // two seconds of a stopped stage: go on as a player would
          const auto go =
              button_at(rt, {"unpouse.unpou", "mentalup.menup", "restart.LoadingNewScene"});
          if (go) {
            wanted = {true, *go, 0};
            if (offered(rt, "restart.LoadingNewScene") && !offered(rt, "unpouse.unpou") &&
                !offered(rt, "mentalup.menup"))
              this_run = 0;
            ++restarts;
          } else {
            ++stuck;
          }
          halted_frames = 0;
          run_frames = 0;
        }
        st.most_entities = std::max(st.most_entities, rt.entities_in_order().size());
        st.most_bodies = std::max(st.most_bodies, rt.physics() ? rt.physics()->body_count() : 0);
      }
    }
    ended = engine::state_hash(rt);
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
             " s, jumps out of a gap " + std::to_string(jumps_out) +
             ", halts with nothing to press " + std::to_string(stuck) + "\n";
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
  // The recording plays the same session again (its runtime's class-wide
  // values start fresh, as a new process's would).
  {
    engine::recording rec;
    std::string error;
    ASSERT_TRUE(engine::read_recording(recording.string(), rec, error)) << error;
    EXPECT_FALSE(rec.cut);
    const std::string folder = engine::make_replay_folder(rec.start, "", error);
    ASSERT_FALSE(folder.empty()) << error;
    std::string replayed;
    engine::replay_headless(
        game::game_classes(), assets_dir(), rec, folder, -1.0, nullptr, [](const std::string&) {},
        [&replayed](engine::runtime& rt, engine::local_services&) {
          replayed = engine::state_hash(rt);
          return 0;
        });
    fs::remove_all(folder);
    EXPECT_EQ(replayed, ended) << "the recording of the soak replays to another state";
  }
  if (::testing::Test::HasFailure())
    std::printf(
        "the session is kept in %s: aliftaxi --replay %s (add --console --render --until SECONDS "
        "to look)\n",
        recording.c_str(), recording.c_str());
  else
    fs::remove(recording);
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
