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

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/present/sdl_presenter.h"
#include "platform/runtime/runtime.h"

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

// Wall seconds of one step of a bare Box2D world shaped like a taxi stage
// with `n` bodies: one dynamic car on a static road, the rest kinematic
// trigger boxes drifting across with their velocity set every step.
double bare_box2d_step_seconds(int n) {
  b2World world(b2Vec2(0.0f, -9.81f));
  b2BodyDef road_def;
  b2Body* road = world.CreateBody(&road_def);
  b2PolygonShape road_box;
  road_box.SetAsBox(50.0f, 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
  road->CreateFixture(&road_box, 0.0f);

  b2BodyDef car_def;
  car_def.type = b2_dynamicBody;
  car_def.fixedRotation = true;
  car_def.position.Set(0.0f, 0.5f);
  b2Body* car = world.CreateBody(&car_def);
  b2PolygonShape car_box;
  car_box.SetAsBox(0.7f, 0.3f);
  car->CreateFixture(&car_box, 1.0f);

  std::vector<b2Body*> movers;
  for (int i = 1; i < n; ++i) {
    b2BodyDef bd;
    bd.type = b2_kinematicBody;
    bd.position.Set(static_cast<float>(i % 40) * 1.5f - 30.0f,
                    0.6f + static_cast<float>(i / 40) * 0.8f);
    b2Body* b = world.CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(0.2f, 0.3f);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.isSensor = true;
    b->CreateFixture(&fd);
    movers.push_back(b);
  }
  constexpr int steps = 500;
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; ++s) {
    for (b2Body* b : movers) b->SetLinearVelocity(b2Vec2(-2.0f, 0.0f));
    world.Step(0.02f, 8, 3);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / steps;
}

// The taxi stages in the order the game opens them; the benchmarks use
// those that exist.
const char* const taxi_stages[] = {"asakusa",         "asakusanight",    "shibakouen",
                                   "shibakouennight", "ginza",           "ginzanight",
                                   "kabukityou",      "kabukityounight", "twael"};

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
  std::vector<std::string> answers;  // one line per command
};

// Runs the app's console on a fresh data folder (a first launch) with
// `script` on its standard input.
app_result run_app(const std::string& script) {
  app_result result;
  std::string dir = (std::filesystem::temp_directory_path() / "aliftaxi-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return result;
  const std::string answers = dir + "/answers.txt";
  std::signal(SIGPIPE, SIG_IGN);
  int in[2];
  if (pipe(in) != 0) {
    std::filesystem::remove_all(dir);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    close(in[0]);
    close(in[1]);
    if (int out = open(answers.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600); out >= 0)
      dup2(out, STDOUT_FILENO);
    if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
    const std::string data = dir + "/data";
    execl(ALIFTAXI_APP, ALIFTAXI_APP, "--console", "--data-dir", data.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  const ssize_t written = pid > 0 ? write(in[1], script.data(), script.size()) : -1;
  close(in[1]);
  int status = 0;
  rusage usage{};
  const bool waited = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
  std::ifstream lines(answers);
  for (std::string line; std::getline(lines, line);) result.answers.push_back(line);
  std::filesystem::remove_all(dir);
  result.peak_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  result.clean = written == static_cast<ssize_t>(script.size()) && waited && WIFEXITED(status) &&
                 WEXITSTATUS(status) == 0;
  return result;
}
#endif

// The app itself through its console: start-up to the title's first frame
// and a clean exit.
void app_run(benchmark::State& state, std::string script) {
#ifdef ALIFTAXI_APP
  app_result r;
  for (auto _ : state) {
    r = run_app(script);
    if (!r.clean) {
      state.SkipWithError("the app did not run the script and quit cleanly");
      return;
    }
  }
  int errors = 0;
  for (const auto& a : r.answers) errors += a.rfind("error:", 0) == 0;
  state.counters["app_peak_rss_MiB"] = r.peak_rss_mib;
  state.counters["console_errors"] = errors;
#else
  (void)script;
  state.SkipWithError("built without the app");
#endif
}

// Wall seconds of one step of the stage's own physics world as it stands,
// outside the frame (its contacts go nowhere): the physics share of a frame.
double own_physics_step_seconds(engine::runtime& rt) {
  engine::physics_world* world = rt.physics();
  if (!world) return 0.0;
  std::vector<engine::contact_event> events;
  constexpr int steps = 200;
  const auto start = std::chrono::steady_clock::now();
  for (int s = 0; s < steps; ++s) {
    events.clear();
    world->step(0.02f, events);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / steps;
}

// One frame of a stage after `minutes` of play, against the physics alone:
// the stage's own world stepped outside the game, and bare Box2D with as
// many bodies (a frame of 1/60 s holds 5/6 of a 0.02 s step).
void stage_frame(benchmark::State& state, std::string scene, double minutes) {
  session g(scene);
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  g.play(minutes * 60.0);
  for (auto _ : state) g.frame();
  const int bodies = g.bodies();
  const double steps_per_frame = frame_dt / 0.02;
  state.counters["bodies"] = bodies;
  state.counters["entities"] = static_cast<double>(g.rt->entities_in_order().size());
  state.counters["bare_box2d_us"] = bare_box2d_step_seconds(bodies) * steps_per_frame * 1e6;
  state.counters["physics_us"] = own_physics_step_seconds(*g.rt) * steps_per_frame * 1e6;
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

// Game seconds a headless run gets through per wall second.
void stage_speed(benchmark::State& state, std::string scene) {
  session g(scene);
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  double played = 0.0;
  for (auto _ : state) {
    g.play(10.0);
    played += 10.0;
  }
  state.counters["game_s_per_wall_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
}

// A frame played and drawn into the offscreen surface.
void stage_offscreen_frame(benchmark::State& state, std::string scene) {
  session g(scene);
  std::string error;
  auto presenter = engine::make_offscreen_presenter(assets_dir(), error, [](const std::string&) {});
  if (!g.error.empty() || !presenter) {
    state.SkipWithError((g.error.empty() ? error : g.error).c_str());
    return;
  }
  g.play(5.0);
  for (auto _ : state) {
    g.frame();
    presenter->draw(g.rt->view());
  }
  state.counters["peak_rss_MiB"] = peak_rss_mib();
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

// Registers the scene benchmarks for the scenes that exist now.
const bool registered = [] {
  std::vector<std::string> stages;
  for (const char* s : taxi_stages)
    if (scene_exists(s)) stages.push_back(s);
  std::vector<std::string> played = stages;
  if (scene_exists("mainstage")) played.push_back("mainstage");
  for (const std::string& s : played) {
    for (double minutes : {0.0, 1.0, 5.0})
      benchmark::RegisterBenchmark(
          ("game/frame/" + s + "/after_" + std::to_string(int(minutes)) + "min").c_str(),
          stage_frame, s, minutes)
          ->Unit(benchmark::kMicrosecond)
          ->Iterations(600);  // ten seconds of play, measured once
    benchmark::RegisterBenchmark(("game/speed/" + s).c_str(), stage_speed, s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(6);
    benchmark::RegisterBenchmark(("game/offscreen_frame/" + s).c_str(), stage_offscreen_frame, s)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(300);
  }
  benchmark::RegisterBenchmark("game/app_startup", app_run,
                               std::string("load title\nframe\nquit\n"))
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20);
  if (!stages.empty())
    benchmark::RegisterBenchmark(("game/board_fill/" + stages.front()).c_str(), board_fill,
                                 stages.front(), std::string("taxi_office"))
        ->Unit(benchmark::kMicrosecond);
  if (scene_exists("mainstage"))
    benchmark::RegisterBenchmark("game/wave_fill/mainstage", wave_fill)
        ->Unit(benchmark::kMicrosecond);
  // Last, so it reports the most this process held during every run above.
  benchmark::RegisterBenchmark("game/peak_rss", [](benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(peak_rss_mib());
    state.counters["peak_rss_MiB"] = peak_rss_mib();
  })->Iterations(1);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
