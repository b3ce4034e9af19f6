// Whole-game figures with the real scenes and components, headless: start-up,
// the cost of one frame of a taxi stage after minutes of play against the
// same number of bodies stepped on bare Box2D, game seconds per wall second,
// a frame drawn offscreen, a board-fill of spawns, and the peak memory.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/physics/box2d_access.h"
#include "platform/present/sdl_presenter.h"
#include "platform/runtime/runtime.h"
#include "data_folder.h"
#include "platform/store/store.h"

namespace {

constexpr double frame_dt = 1.0 / 60.0;

std::string assets_dir() {
  if (const char* env = std::getenv("ALIFTAXI_ASSETS")) return env;
  return "assets";
}

bool scene_exists(const std::string& name) {
  return std::filesystem::exists(std::filesystem::path(assets_dir()) / "scenes" / (name + ".json"));
}

// A headless game on one scene. A stage that halts (mentality 0, the dead
// zone) is set going again at once, as a player who always continues would.
struct session {
  std::unique_ptr<engine::runtime> rt;
  std::string error;

  explicit session(const std::string& scene) {
    engine::runtime_options options;
    options.assets_dir = assets_dir();
    rt = std::make_unique<engine::runtime>(game::game_classes(), options);
    rt->set_log_sink([](const std::string&) {});
    std::vector<engine::load_error> errors;
    if (!rt->load_scene_now(scene, errors))
      error = errors.empty() ? "cannot load " + scene : errors.front().text();
  }

  void frame() {
    rt->frame(frame_dt);
    if (rt->speed() == 0.0f) rt->set_speed(1.0f);
  }

  void play(double seconds) {
    for (double t = 0.0; t < seconds; t += frame_dt) frame();
  }

  int bodies() const { return rt->physics() ? rt->physics()->body_count() : 0; }
};

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// From a fresh runtime to the title scene's first frame.
void startup(benchmark::State& state) {
  const std::string scene = scene_exists("boot") ? "boot" : "title";
  for (auto _ : state) {
    session g(scene);
    if (!g.error.empty()) {
      state.SkipWithError(g.error.c_str());
      return;
    }
    g.frame();
    benchmark::DoNotOptimize(g.rt.get());
  }
  state.SetLabel(scene);
}
BENCHMARK(startup)->Name("game/startup")->Unit(benchmark::kMillisecond);

#ifdef ALIFTAXI_APP
struct app_result {
  bool clean = false;  // ended with status 0
  double peak_rss_mib = 0.0;
  double seconds_to_answer = 0.0;  // process start to the chosen answer line
  double seconds = 0.0;            // process start to exit
  std::vector<std::string> lines;  // what it printed, one entry per line
};

// Runs the app with `args` on a fresh data folder (a first launch) and
// `script` on its standard input; `answer` (1-based) is the answer line whose
// arrival is timed. Standard error joins the output when `with_errors`.
app_result run_app(std::vector<std::string> args, const std::string& script, int answer,
                   bool with_errors) {
  app_result result;
  std::string dir = (std::filesystem::temp_directory_path() / "aliftaxi-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return result;
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) {
    std::filesystem::remove_all(dir);
    return result;
  }
  const std::string data = dir + "/data";
  args.insert(args.begin(), ALIFTAXI_APP);
  args.insert(args.end(), {"--data-dir", data});
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    if (with_errors) dup2(out[1], STDERR_FILENO);
    else if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(ALIFTAXI_APP, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  const ssize_t written = pid > 0 ? write(in[1], script.data(), script.size()) : -1;
  close(in[1]);
  std::string text;
  int newlines = 0;
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    for (ssize_t i = 0; i < n; ++i)
      if (buf[i] == '\n' && ++newlines == answer)
        result.seconds_to_answer =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  const bool waited = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
  std::filesystem::remove_all(dir);
  result.peak_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  result.clean = written == static_cast<ssize_t>(script.size()) && waited && WIFEXITED(status) &&
                 WEXITSTATUS(status) == 0;
  return result;
}
#endif

// The app through its console, drawing offscreen: process start to the
// answer after the first frame of the boot scene (the presenter made, fonts
// and art loaded and the frame drawn), then a clean quit.
void app_first_frame(benchmark::State& state) {
#ifdef ALIFTAXI_APP
  app_result r;
  for (auto _ : state) {
    r = run_app({"--console", "--render"}, "load boot\nframe\nquit\n", 2, false);
    if (!r.clean || r.seconds_to_answer <= 0.0) {
      state.SkipWithError("the app did not run the script and quit cleanly");
      return;
    }
    state.SetIterationTime(r.seconds_to_answer);
  }
  int errors = 0;
  for (const auto& a : r.lines) errors += a.rfind("error:", 0) == 0;
  state.counters["app_peak_rss_MiB"] = r.peak_rss_mib;
  state.counters["console_errors"] = errors;
  state.counters["budget_ms"] = 150;
#else
  state.SkipWithError("built without the app");
#endif
}

// `aliftaxi --check`: every scene and template loaded and checked, to exit.
void app_check(benchmark::State& state) {
#ifdef ALIFTAXI_APP
  app_result r;
  for (auto _ : state) {
    r = run_app({"--check"}, "", 0, true);
    if (r.lines.empty() && !r.clean) {
      state.SkipWithError("the app did not run --check");
      return;
    }
    state.SetIterationTime(r.seconds);
  }
  state.counters["lines_printed"] = static_cast<double>(r.lines.size());
  state.counters["exit_ok"] = r.clean ? 1 : 0;
#else
  state.SkipWithError("built without the app");
#endif
}

// A bare Box2D world holding copies of every body of `from` as it stands:
// type, place, speed, sleep state, mass and fixtures. Nothing listens to its
// contacts and nobody sets its velocities, so it is what Box2D alone costs
// for the same bodies.
std::unique_ptr<b2World> bare_copy(const b2World& from) {
  auto to = std::make_unique<b2World>(from.GetGravity());
  for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
    b2BodyDef bd;
    bd.type = b->GetType();
    bd.position = b->GetPosition();
    bd.angle = b->GetAngle();
    bd.linearVelocity = b->GetLinearVelocity();
    bd.angularVelocity = b->GetAngularVelocity();
    bd.linearDamping = b->GetLinearDamping();
    bd.angularDamping = b->GetAngularDamping();
    bd.allowSleep = b->IsSleepingAllowed();
    bd.awake = b->IsAwake();
    bd.fixedRotation = b->IsFixedRotation();
    bd.bullet = b->IsBullet();
    bd.enabled = b->IsEnabled();
    bd.gravityScale = b->GetGravityScale();
    b2Body* c = to->CreateBody(&bd);
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      b2FixtureDef fd;
      fd.shape = f->GetShape();  // copied by CreateFixture
      fd.density = f->GetDensity();
      fd.friction = f->GetFriction();
      fd.restitution = f->GetRestitution();
      fd.isSensor = f->IsSensor();
      fd.filter = f->GetFilterData();
      c->CreateFixture(&fd);
    }
    b2MassData md;
    b->GetMassData(&md);
    if (bd.type == b2_dynamicBody) c->SetMassData(&md);
    c->SetAwake(b->IsAwake());
  }
  return to;
}

// Wall seconds of one 0.02 s step of a bare copy of the stage's bodies.
double bare_box2d_step_seconds(engine::runtime& rt) {
  const b2World* native = rt.physics() ? engine::box2d_world_of(*rt.physics()) : nullptr;
  if (!native) return 0.0;
  std::unique_ptr<b2World> world = bare_copy(*native);
  constexpr int steps = 300;
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; ++s) world->Step(engine::fixed_step, 8, 3);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / steps;
}

int awake_bodies(engine::runtime& rt) {
  const b2World* native = rt.physics() ? engine::box2d_world_of(*rt.physics()) : nullptr;
  int n = 0;
  if (native)
    for (const b2Body* b = native->GetBodyList(); b; b = b->GetNext())
      n += b->IsAwake() && b->GetType() != b2_staticBody;
  return n;
}

// The busiest taxi stage (the most live entities after minutes of play in
// the first runs): played for an hour of game time in one session, measured
// on the way at 1, 10, 30 and 60 minutes.
const char* const busiest_stage = "kabukityou";

struct long_run {
  std::unique_ptr<session> game;
  double played = 0.0;         // game seconds so far
  double last_stretch_speed = 0.0;  // game seconds per wall second getting here
  double first_ns = 0.0;       // the first measured point, for the growth figures
  double first_entities = 0.0;

  static long_run& get() {
    static long_run r;
    return r;
  }
  // Plays on to `minutes` of game time; false when the stage does not load.
  bool reach(double minutes, std::string& error) {
    if (!game) game = std::make_unique<session>(busiest_stage);
    error = game->error;
    if (!error.empty()) return false;
    const double target = minutes * 60.0;
    if (played >= target) return true;
    const auto start = std::chrono::steady_clock::now();
    const double from = played;
    while (played < target) {
      game->frame();
      played += frame_dt;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    last_stretch_speed = wall > 0.0 ? (played - from) / wall : 0.0;
    return true;
  }
};

// The frame cost of the busiest stage after `minutes`: ns per frame and per
// live entity, against a bare Box2D copy of its bodies stepped in this
// process (a frame of 1/60 s holds 5/6 of a 0.02 s step on average).
void stage_frame(benchmark::State& state, double minutes) {
  long_run& run = long_run::get();
  std::string error;
  if (!run.reach(minutes, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  session& g = *run.game;
  double wall = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g.frame();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    wall += s;
    run.played += frame_dt;
  }
  const double ns = wall * 1e9 / static_cast<double>(state.iterations());
  const double entities = static_cast<double>(g.rt->entities_in_order().size());
  const double steps_per_frame = frame_dt / engine::fixed_step;
  const double bare_ns = bare_box2d_step_seconds(*g.rt) * steps_per_frame * 1e9;
  state.counters["entities"] = entities;
  state.counters["ns_per_entity"] = entities > 0 ? ns / entities : 0.0;
  state.counters["bodies"] = g.bodies();
  state.counters["awake_bodies"] = awake_bodies(*g.rt);
  if (const b2World* native = engine::box2d_world_of(*g.rt->physics()))
    state.counters["box2d_contacts"] = native->GetContactCount();  // Box2D walks them every step
  state.counters["bare_box2d_ns"] = bare_ns;
  // Above bare Box2D: what the game adds per live entity.
  state.counters["over_box2d_ns_per_entity"] = entities > 0 ? (ns - bare_ns) / entities : 0.0;
  if (run.first_entities == 0.0) {
    run.first_ns = ns;
    run.first_entities = entities;
  } else if (entities > run.first_entities) {
    // What each entity added since the first point costs: the idle ones.
    state.counters["ns_per_added_entity"] = (ns - run.first_ns) / (entities - run.first_entities);
  }
  state.counters["game_s_per_wall_s_to_here"] = run.last_stretch_speed;
  if (minutes == 30.0) {
    state.counters["peak_rss_MiB"] = peak_rss_mib();
    state.counters["rss_budget_MiB"] = 100;
  }
}

// Game seconds a headless run gets through per wall second: the first ten
// minutes of a fresh session.
void stage_speed(benchmark::State& state, std::string scene) {
  double played = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    session g(scene);
    state.ResumeTiming();
    if (!g.error.empty()) {
      state.SkipWithError(g.error.c_str());
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    g.play(600.0);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    played += 600.0;
  }
  state.counters["game_s_per_wall_s"] = wall > 0.0 ? played / wall : 0.0;
}

// Frames played and drawn into the 1280x720 offscreen surface: mean, 99th
// percentile and worst of 600, each timed from the frame's start to the end
// of its drawing.
void render_frames(benchmark::State& state, session& g) {
  std::string error;
  auto presenter = engine::make_offscreen_presenter(assets_dir(), error, [](const std::string&) {});
  if (!presenter) {
    state.SkipWithError(error.c_str());
    return;
  }
  presenter->draw(g.rt->view());  // art and text of the scene made once
  const engine::render_counts before = engine::counts_of(*presenter);
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g.frame();
    presenter->draw(g.rt->view());
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(s);
    ms.push_back(s * 1e3);
  }
  // Textures made while measuring: a label whose text changes is drawn anew.
  const engine::render_counts after = engine::counts_of(*presenter);
  state.counters["labels_made"] = static_cast<double>(after.labels_made - before.labels_made);
  state.counters["sprites_made"] = static_cast<double>(after.sprites_made - before.sprites_made);
  // The share of the frame that builds the list of items to draw.
  const auto view_start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(g.rt->view());
  state.counters["view_ms"] =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - view_start).count() * 1e3 / 50;
  std::sort(ms.begin(), ms.end());
  double sum = 0.0;
  for (double m : ms) sum += m;
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["worst_ms"] = ms.back();
  state.counters["p99_budget_ms"] = 16.7 / 4.0;
  state.counters["entities"] = static_cast<double>(g.rt->entities_in_order().size());
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

void render_fresh(benchmark::State& state) {
  session g(busiest_stage);
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  g.play(1.0);
  render_frames(state, g);
}

void render_after_30min(benchmark::State& state) {
  long_run& run = long_run::get();
  std::string error;
  if (!run.reach(30.0, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  render_frames(state, *run.game);
  run.played += frame_dt * static_cast<double>(state.iterations());
}

// Steady play on the real store: `scene` played for a minute to settle, then
// the file writes of the next minute counted; the folder's size after
// `minutes` of play in all.
void store_session(benchmark::State& state, std::string scene, double minutes) {
  data_folder dir;
  session g(scene);
  if (!g.error.empty() || dir.path.empty()) {
    state.SkipWithError(g.error.empty() ? "no data folder" : g.error.c_str());
    return;
  }
  g.rt->set_store(engine::open_store(dir.path.string(), [](const std::string&) {}));
  g.play(60.0);
  const std::uint64_t before = g.rt->store().writes();
  for (auto _ : state) g.play(60.0);
  const double per_minute = static_cast<double>(g.rt->store().writes() - before) /
                            static_cast<double>(state.iterations());
  g.play(std::max(0.0, (minutes - 1.0 - static_cast<double>(state.iterations())) * 60.0));
  state.counters["writes_per_minute"] = per_minute;
  state.counters["writes_budget"] = 0;
  state.counters["db_KiB_after_" + std::to_string(int(minutes)) + "min"] = dir.bytes() / 1024.0;
}

// Spawning a board's worth (28) of copies of a template, letting them start,
// and removing them again.
void board_fill(benchmark::State& state, std::string scene, std::string templ) {
  session g(scene);
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  std::vector<engine::entity_handle> spawned;
  for (auto _ : state) {
    spawned.clear();
    for (int i = 0; i < 28; ++i) {
      const engine::vec2 cell{9.0f - 1.2f * static_cast<float>(i / 7),
                              3.6f - 1.2f * static_cast<float>(i % 7)};
      engine::entity* e = g.rt->spawn({templ}, cell, 0.0f);
      if (!e) {
        state.SkipWithError(("no template " + templ).c_str());
        return;
      }
      spawned.push_back(e->handle());
    }
    g.frame();  // they start
    for (engine::entity_handle h : spawned)
      if (engine::entity* e = g.rt->find(h)) g.rt->remove(*e);
    g.frame();  // and go
  }
  state.counters["spawns_per_iteration"] = 28;
}

// A new wave of the letter board: the board controller lays out 28 letters
// when the last letter is hit; the letters left from the wave before are
// cleared outside the measured time.
void wave_fill(benchmark::State& state) {
  session g("mainstage");
  const engine::class_info* board = g.rt->classes().find("gamemanager");
  const engine::field_info* last_hit = board ? board->field("kananum") : nullptr;
  if (!g.error.empty() || !last_hit || !last_hit->set) {
    state.SkipWithError(g.error.empty() ? "no gamemanager.kananum" : g.error.c_str());
    return;
  }
  g.frame();
  std::size_t letters = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (engine::entity* e : g.rt->entities_in_order())
      if (e->name().rfind("t (", 0) == 0) g.rt->remove(*e);
    g.frame();
    const std::size_t before = g.rt->entities_in_order().size();
    state.ResumeTiming();
    last_hit->set(nullptr, engine::value{std::int32_t{28}});
    g.frame();
    state.PauseTiming();
    letters = g.rt->entities_in_order().size() - before;
    state.ResumeTiming();
  }
  state.counters["entities_added"] = static_cast<double>(letters);
}

// Registers the benchmarks for the scenes that exist now, in the order they
// run: the hour-long session of the busiest stage is measured on the way.
const bool registered = [] {
  const bool busiest = scene_exists(busiest_stage);
  const std::string stage = busiest_stage;
  if (busiest) {
    for (double minutes : {1.0, 10.0, 30.0})
      benchmark::RegisterBenchmark(
          ("game/frame/" + stage + "/after_" + std::to_string(int(minutes)) + "min").c_str(),
          stage_frame, minutes)
          ->Unit(benchmark::kMicrosecond)
          ->UseManualTime()
          ->Iterations(600);  // ten seconds of play, measured once
    benchmark::RegisterBenchmark(("game/render/" + stage + "/after_30min").c_str(),
                                 render_after_30min)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(600);
    benchmark::RegisterBenchmark(("game/frame/" + stage + "/after_60min").c_str(), stage_frame,
                                 60.0)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(600);
    benchmark::RegisterBenchmark(("game/render/" + stage + "/fresh").c_str(), render_fresh)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(600);
    benchmark::RegisterBenchmark(("game/speed/" + stage).c_str(), stage_speed, stage)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  if (scene_exists("mainstage"))
    benchmark::RegisterBenchmark("game/speed/mainstage", stage_speed, std::string("mainstage"))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  if (busiest)
    benchmark::RegisterBenchmark(("game/board_fill/" + stage).c_str(), board_fill, stage,
                                 std::string("taxi_office"))
        ->Unit(benchmark::kMicrosecond);
  if (scene_exists("mainstage"))
    benchmark::RegisterBenchmark("game/wave_fill/mainstage", wave_fill)
        ->Unit(benchmark::kMicrosecond);
  for (const char* scene : {"title", busiest_stage})
    if (scene_exists(scene))
      benchmark::RegisterBenchmark((std::string("game/store_steady/") + scene).c_str(),
                                   store_session, std::string(scene), 10.0)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  benchmark::RegisterBenchmark("game/first_frame", app_first_frame)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(20);
  benchmark::RegisterBenchmark("game/check_all_scenes", app_check)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(5);
  // Last, so it reports the most this process held during every run above.
  benchmark::RegisterBenchmark("game/peak_rss", [](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(peak_rss_mib());
    state.counters["peak_rss_MiB"] = peak_rss_mib();
  })->Iterations(1);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
