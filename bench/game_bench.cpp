// Whole-game figures with the real scenes and components: one run of the
// busiest taxi stage kept going for an hour by a player, its frame set beside
// a bare Box2D world of the same bodies stepped in the same state; game
// seconds per wall second; frames drawn offscreen; start-up of the real
// program three ways; spawning; the store under play.
//
// scripts/bench runs every benchmark of this file in a process of its own
// (the game/run/ ones together: they are one run), so none inherits the
// class-wide state another left behind.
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
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data_folder.h"
#include "game_classes.h"
#include "letters/gamemanager.h"
#include "platform/host/run_recorder.h"
#include "platform/host/session.h"
#include "platform/physics/box2d_access.h"
#include "platform/present/sdl_presenter.h"
#include "platform/runtime/runtime.h"
#include "platform/store/store.h"
#include "taxi/hazards.h"
#include "taxi_player.h"

extern char** environ;

namespace {

constexpr double frame_dt = 1.0 / 60.0;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string assets_dir() {
  if (const char* env = std::getenv("ALIFTAXI_ASSETS")) return env;
  return "assets";
}

bool scene_exists(const std::string& name) {
  return std::filesystem::exists(std::filesystem::path(assets_dir()) / "scenes" / (name + ".json"));
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// A headless game on one scene; in a taxi stage with charged jumps, a player
// keeps the run going.
struct session {
  std::unique_ptr<engine::runtime> rt;
  std::unique_ptr<bench::taxi_player> player;
  std::unique_ptr<engine::run_recorder> recorder;  // online: the session's recording and its claims
  std::string error;

  session(const std::string& scene, bool with_player) {
    engine::runtime_options options;
    options.assets_dir = assets_dir();
    rt = std::make_unique<engine::runtime>(game::game_classes(), options);
    rt->set_log_sink([](const std::string&) {});
    if (with_player) player = std::make_unique<bench::taxi_player>(*rt);
    std::vector<engine::load_error> errors;
    if (!rt->load_scene_now(scene, errors))
      error = errors.empty() ? "cannot load " + scene : errors.front().text();
  }

  // One frame; the wall seconds of the game's own frame (the player's look
  // at the scene before it is not counted).
  double frame() {
    if (player) player->decide();
    const auto start = clock_type::now();
    if (recorder) {
      rt->frame(recorder->input(frame_dt, {}));
      recorder->after();
    } else {
      rt->frame(frame_dt);
    }
    return seconds_since(start);
  }
  double play(double seconds) {
    double wall = 0.0;
    for (double t = 0.0; t < seconds; t += frame_dt) wall += frame();
    return wall;
  }

  int bodies() const { return rt->physics() ? rt->physics()->body_count() : 0; }
  double entities() const { return static_cast<double>(rt->entities_in_order().size()); }

  void count_player(benchmark::State& state) const {
    if (!player) return;
    state.counters["passengers"] = rt->shared<game::passcou_state>().count;
    state.counters["jumps"] = player->jumps;
    state.counters["continues"] = player->continues;
    state.counters["refills"] = player->refills;
    state.counters["runs_ended"] = player->runs_ended;
  }
};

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

int awake_bodies(const b2World* world) {
  int n = 0;
  if (world)
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
      n += b->IsAwake() && b->GetType() != b2_staticBody;
  return n;
}

// The busiest taxi stage: the most passengers on its timetables.
const char* const busiest_stage = "kabukityou";

// The final stage.
const char* const final_stage = "twael";

// The stage that held every cone it ever laid until they were removed like
// the other passengers: its hour shows the count stays bounded.
const char* const cone_stage = "asakusa";

// One run of a stage (the busiest, or the cones'), kept going by the player
// for an hour of game time and measured on the way.
struct long_run {
  std::string stage;
  std::unique_ptr<session> game;
  double played = 0.0;     // game-clock seconds so far
  double game_wall = 0.0;  // wall seconds inside the game's frames so far
  double frames = 0.0;

  static long_run& get(const std::string& stage = busiest_stage) {
    static std::map<std::string, long_run> runs;
    long_run& r = runs[stage];
    r.stage = stage;
    return r;
  }
  bool reach(double minutes, std::string& error) {
    if (!game) game = std::make_unique<session>(stage, true);
    error = game->error;
    if (!error.empty()) return false;
    while (game->rt->now() < minutes * 60.0) frame();
    return true;
  }
  double frame() {
    const double s = game->frame();
    game_wall += s;
    frames += 1.0;
    played = game->rt->now();
    return s;
  }
};

// The game's frame beside bare Box2D, in rounds of one second of play (60
// frames of 1/60 s), each followed by a bare Box2D copy of the world as it
// stands then, warmed past its first steps (the first step pairs every body
// with its neighbours, which the game's world did long ago) and stepped as
// many 0.02 s steps as the round's game time held: the medians of the
// rounds, in ns.
struct frame_vs_box2d {
  double frame_ns = 0.0, box2d_ns = 0.0;
  int bare_awake = 0;
};
frame_vs_box2d measure_vs_box2d(session& g, const std::function<double()>& frame) {
  constexpr int rounds = 15, frames_per_round = 60, warm_steps = 25;
  std::vector<double> game_ns, bare_ns;
  frame_vs_box2d out;
  for (int r = 0; r < rounds; ++r) {
    const double clock_before = g.rt->now();
    double wall = 0.0;
    for (int f = 0; f < frames_per_round; ++f) wall += frame();
    game_ns.push_back(wall * 1e9 / frames_per_round);
    const int steps =
        static_cast<int>(std::lround((g.rt->now() - clock_before) / engine::fixed_step));
    const b2World* native = engine::box2d_world_of(*g.rt->physics());
    if (!native) continue;
    std::unique_ptr<b2World> bare = bare_copy(*native);
    for (int s = 0; s < warm_steps; ++s) bare->Step(engine::fixed_step, 8, 3);
    out.bare_awake = awake_bodies(bare.get());
    const auto start = clock_type::now();
    for (int s = 0; s < steps; ++s) bare->Step(engine::fixed_step, 8, 3);
    bare_ns.push_back(seconds_since(start) * 1e9 / frames_per_round);
  }
  out.frame_ns = median(game_ns);
  out.box2d_ns = median(bare_ns);
  return out;
}

// The frame of the run of `stage` at `minutes`.
void run_point(benchmark::State& state, std::string stage, double minutes) {
  long_run& run = long_run::get(stage);
  std::string error;
  if (!run.reach(minutes, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  session& g = *run.game;
  frame_vs_box2d m;
  for (auto _ : state) {
    m = measure_vs_box2d(g, [&run] { return run.frame(); });
    state.SetIterationTime(m.frame_ns * 1e-9);
  }
  const double frame_ns = m.frame_ns, box2d_ns = m.box2d_ns;
  const b2World* native = engine::box2d_world_of(*g.rt->physics());
  state.counters["entities"] = g.entities();
  if (stage == cone_stage) {
    int cones = 0;
    for (const engine::entity* e : g.rt->entities_in_order())
      cones += e->name() == "taxi_cone(Clone)";
    state.counters["cones"] = cones;
  }
  state.counters["bodies"] = g.bodies();
  state.counters["awake_bodies"] = awake_bodies(native);
  state.counters["bare_awake_bodies"] = m.bare_awake;
  if (native) state.counters["box2d_contacts"] = native->GetContactCount();
  state.counters["bare_box2d_ns"] = box2d_ns;
  state.counters["game_s_per_wall_s"] = frame_ns > 0.0 ? frame_dt * 1e9 / frame_ns : 0.0;
  state.counters["game_s_per_wall_s_to_here"] =
      run.game_wall > 0.0 ? run.played / run.game_wall : 0.0;
  // Once a run has settled (10 minutes on) the frame is held to a tighter ratio.
  const double budget = minutes >= 10.0 ? 1.2 : 1.5;
  state.counters["vs_box2d"] = box2d_ns > 0.0 ? frame_ns / box2d_ns : 0.0;
  state.counters["budget_vs_box2d"] = budget;
  state.counters["budget_game_s_per_wall_s"] = 500;
  state.counters["met"] = frame_ns <= budget * box2d_ns && frame_dt * 1e9 / frame_ns >= 500.0;
  state.counters["bench_process_peak_rss_MiB"] = peak_rss_mib();
  g.count_player(state);
}

// N passengers parked just past the right edge of the view, where their
// movers put them to sleep until the view reaches them: asleep, they should
// cost what they cost bare Box2D, nearly nothing.
void sleeping_passengers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  session g(busiest_stage, true);
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  g.play(5.0);
  const engine::camera cam = g.rt->scene().camera;
  const float right = cam.center.x + cam.half_height * 16.0f / 9.0f;
  for (int i = 0; i < n; ++i) {
    const engine::vec2 at{right + 1.0f + 0.05f * static_cast<float>(i % 40),
                          cam.center.y + 0.05f * static_cast<float>(i / 40)};
    if (!g.rt->spawn({"taxi_office"}, at, 0.0f)) {
      state.SkipWithError("no template taxi_office");
      return;
    }
  }
  g.play(1.0);  // they start and fall asleep
  frame_vs_box2d m;
  for (auto _ : state) {
    m = measure_vs_box2d(g, [&g] { return g.frame(); });
    state.SetIterationTime(m.frame_ns * 1e-9);
  }
  state.counters["sleeping_passengers"] = n;
  state.counters["bodies"] = g.bodies();
  state.counters["awake_bodies"] = awake_bodies(engine::box2d_world_of(*g.rt->physics()));
  state.counters["bare_box2d_ns"] = m.box2d_ns;
  state.counters["vs_box2d"] = m.box2d_ns > 0.0 ? m.frame_ns / m.box2d_ns : 0.0;
  state.counters["budget_vs_box2d"] = 1.3;
  state.counters["met"] = m.frame_ns <= 1.3 * m.box2d_ns;
}

// Frames played and drawn into the 1280x720 offscreen surface: mean, 99th
// percentile and worst of 600, each timed from the frame's start to the end
// of its drawing.
void render_frames(benchmark::State& state, session& g, long_run* run) {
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
    if (g.player) g.player->decide();
    const auto start = clock_type::now();
    g.rt->frame(frame_dt);
    presenter->draw(g.rt->view());
    const double s = seconds_since(start);
    state.SetIterationTime(s);
    ms.push_back(s * 1e3);
    if (run) run->played = g.rt->now();
  }
  // Textures made while measuring: a label whose text changes is drawn anew.
  const engine::render_counts after = engine::counts_of(*presenter);
  state.counters["labels_made"] = static_cast<double>(after.labels_made - before.labels_made);
  state.counters["sprites_made"] = static_cast<double>(after.sprites_made - before.sprites_made);
  // The share of the frame that builds the list of items to draw.
  const auto view_start = clock_type::now();
  for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(g.rt->view());
  state.counters["view_ms"] = seconds_since(view_start) * 1e3 / 50;
  std::sort(ms.begin(), ms.end());
  double sum = 0.0;
  for (double m : ms) sum += m;
  state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["worst_ms"] = ms.back();
  state.counters["budget_p99_ms"] = 16.7 / 4.0;
  state.counters["met"] = state.counters["p99_ms"] <= 16.7 / 4.0;
  state.counters["entities"] = g.entities();
  state.counters["bench_process_peak_rss_MiB"] = peak_rss_mib();
  g.count_player(state);
}

void render_fresh(benchmark::State& state) {
  session g(busiest_stage, true);
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  g.play(1.0);
  render_frames(state, g, nullptr);
}

void render_in_run(benchmark::State& state, double minutes) {
  long_run& run = long_run::get();
  std::string error;
  if (!run.reach(minutes, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  render_frames(state, *run.game, &run);
}

// Game seconds per wall second of a fresh session: the busiest stage kept
// going for ten minutes, or one shooter run from its start to its finish.
void stage_speed(benchmark::State& state, std::string scene, bool taxi, bool recorded = false) {
  session g(scene, taxi);
  // Online ranking on: every frame recorded and the board keys looked at after it.
  if (recorded)
    g.recorder = std::make_unique<engine::run_recorder>(
        *g.rt, engine::recording_start_of(1, scene, g.rt->store(), {}), nullptr,
        [](const engine::run_claim_out&) {});
  if (!g.error.empty()) {
    state.SkipWithError(g.error.c_str());
    return;
  }
  double wall = 0.0;
  for (auto _ : state) {
    while (g.rt->now() < 600.0) {
      wall += g.frame();
      if (!taxi && g.rt->speed() == 0.0f) break;  // the shooter's run is over
    }
    state.SetIterationTime(wall);
  }
  state.counters["game_s"] = g.rt->now();
  state.counters["game_s_per_wall_s"] = wall > 0.0 ? g.rt->now() / wall : 0.0;
  state.counters["entities_at_end"] = g.entities();
  g.count_player(state);
}

#ifdef ALIFTAXI_APP
struct app_result {
  bool clean = false;  // ended with status 0
  double peak_rss_mib = 0.0;
  double seconds_to_answer = 0.0;    // exec to the chosen line
  std::vector<double> line_seconds;  // exec to each line
  double seconds = 0.0;              // exec to exit
  std::vector<std::string> lines;    // what it printed, one entry per line
};

// Runs `program` with `args` on a data folder (`data`, or a fresh one: a
// first launch; none at all without `data_dir`) and `script` on its standard
// input, with the environment changed by `env` ("NAME=value" sets, "NAME"
// alone removes); times the arrival of line `answer` (1-based) from just
// before exec.
app_result run_program(const std::string& program, std::vector<std::string> args,
                       const std::string& script, int answer,
                       const std::vector<std::string>& env = {}, bool data_dir = true,
                       const std::string& data = {}) {
  app_result result;
  data_folder dir;
  if (dir.path.empty()) return result;
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return result;
  args.insert(args.begin(), program);
  if (data_dir)
    args.insert(args.end(), {"--data-dir", data.empty() ? (dir.path / "data").string() : data});
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& x : env) changed = changed || x.substr(0, x.find('=')) == name;
    if (!changed) environment.push_back(entry);
  }
  for (const auto& x : env)
    if (x.find('=') != std::string::npos) environment.push_back(x);
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = clock_type::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    execve(program.c_str(), argv.data(), envp.data());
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
      if (buf[i] == '\n') {
        result.line_seconds.push_back(seconds_since(start));
        if (++newlines == answer) result.seconds_to_answer = result.line_seconds.back();
      }
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  const bool waited = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
  result.seconds = seconds_since(start);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) result.lines.push_back(line);
  result.peak_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  result.clean = written == static_cast<ssize_t>(script.size()) && waited && WIFEXITED(status) &&
                 WEXITSTATUS(status) == 0;
  return result;
}

app_result run_app(std::vector<std::string> args, const std::string& script, int answer,
                   const std::vector<std::string>& env = {}, const std::string& data = {}) {
  return run_program(ALIFTAXI_APP, std::move(args), script, answer, env, true, data);
}

constexpr int start_rounds = 15;

// Headless: exec to the console's first answer (`load boot`), with the
// answer to the first frame after it as a figure, beside the least program
// linked to the same libraries that answers a line (the two alternating in
// one run). A first launch makes its store files; `returning` launches again
// on the folder a first one left.
void first_answer_headless(benchmark::State& state, bool returning) {
  std::vector<double> first, framed, rss, bare;
  for (auto _ : state) {
    for (int r = 0; r < start_rounds; ++r) {
      data_folder folder;
      const std::string data = (folder.path / "data").string();
      app_result a = run_app({"--console"}, "load boot\nframe\nquit\n", 1, {}, data);
      if (returning) a = run_app({"--console"}, "load boot\nframe\nquit\n", 1, {}, data);
      if (!a.clean || a.lines.size() < 2 || a.lines[0] != "ok" || a.lines[1] != "ok") {
        state.SkipWithError("the app did not answer load boot and frame with ok");
        return;
      }
      first.push_back(a.seconds_to_answer);
      framed.push_back(a.line_seconds[1]);
      rss.push_back(a.peak_rss_mib);
#ifdef ALIFTAXI_BARE_CONSOLE
      app_result b = run_program(ALIFTAXI_BARE_CONSOLE, {}, "load boot\n", 1, {}, false);
      if (b.lines.empty() || b.lines[0] != "ok") {
        state.SkipWithError("the bare console program did not answer");
        return;
      }
      bare.push_back(b.seconds_to_answer);
#endif
    }
    state.SetIterationTime(median(first));
  }
  state.counters["frame_answer_ms"] = median(framed) * 1e3;
  state.counters["app_peak_rss_MiB"] = median(rss);
  state.counters["budget_ms"] = 20;
  bool met = median(first) <= 0.020;
  if (!bare.empty()) {
    state.counters["bare_console_ms"] = median(bare) * 1e3;
    state.counters["budget_vs_bare_console"] = 1.4;
    met = met && median(first) <= 1.4 * median(bare);
  }
  state.counters["met"] = met;
}

// Offscreen (`--console --render`): exec to the first frame drawn. The
// console draws only for `screenshot`, so the script asks for one into a
// folder that does not exist: the frame is drawn, then the file cannot be
// opened and the answer comes back before any image is encoded.
void first_frame_offscreen(benchmark::State& state) {
  std::vector<double> drawn, rss;
  const std::string script =
      "load boot\nframe\nscreenshot /nonexistent-aliftaxi-bench/first.png\nquit\n";
  for (auto _ : state) {
    for (int r = 0; r < start_rounds; ++r) {
      app_result a = run_app({"--console", "--render"}, script, 3);
      if (a.lines.size() < 3 || a.lines[2].rfind("error: cannot write", 0) != 0) {
        state.SkipWithError("the app did not draw and refuse the screenshot");
        return;
      }
      drawn.push_back(a.seconds_to_answer);
      rss.push_back(a.peak_rss_mib);
    }
    state.SetIterationTime(median(drawn));
  }
  state.counters["app_peak_rss_MiB"] = median(rss);
}

// A real window on the X server in DISPLAY (scripts/bench gives it a virtual
// one, with no sound device): exec to the first frame presented, reported by
// the program itself on standard output (ALIFTAXI_FIRST_FRAME=quit), beside
// the minimal SDL2 program that opens the same window and presents once,
// the two alternating in one run.
void first_frame_window(benchmark::State& state, bool mute) {
#ifdef ALIFTAXI_BARE_WINDOW
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: scripts/bench runs this under xvfb-run");
    return;
  }
  // The machine as it is: no sound driver chosen for the program.
  const std::vector<std::string> env{"ALIFTAXI_FIRST_FRAME=quit", "SDL_AUDIODRIVER",
                                     "SDL_VIDEODRIVER"};
  std::vector<std::string> args;
  if (mute) args.push_back("--mute");
  std::vector<double> game, bare, rss, bare_rss;
  for (auto _ : state) {
    for (int r = 0; r < start_rounds; ++r) {
      app_result a = run_app(args, "", 1, env);
      app_result b = run_program(ALIFTAXI_BARE_WINDOW, {}, "", 1, env, false);
      if (a.lines.empty() || a.lines[0] != "presented" || b.lines.empty() ||
          b.lines[0] != "presented") {
        state.SkipWithError("the game or the bare window did not report a presented frame");
        return;
      }
      game.push_back(a.seconds_to_answer);
      bare.push_back(b.seconds_to_answer);
      bare_rss.push_back(b.peak_rss_mib);
      rss.push_back(a.peak_rss_mib);
    }
    state.SetIterationTime(median(game));
  }
  state.counters["bare_sdl_ms"] = median(bare) * 1e3;
  state.counters["bare_sdl_peak_rss_MiB"] = median(bare_rss);
  state.counters["app_peak_rss_MiB"] = median(rss);
  if (!mute) {
    state.counters["budget_ms"] = 150;
    state.counters["budget_vs_bare_sdl"] = 1.15;
    state.counters["met"] = median(game) <= 0.150 && median(game) <= 1.15 * median(bare);
  }
#else
  (void)mute;
  state.SkipWithError("built without the bare window program");
#endif
}

// The game process's own peak memory: `--console --render`, the busiest
// stage played for 50 s (before its first gap ends the run) and drawn.
void app_memory(benchmark::State& state) {
  app_result a;
  const std::string script = "load " + std::string(busiest_stage) +
                             "\nrun 50\nscreenshot /nonexistent-aliftaxi-bench/x.png\nquit\n";
  for (auto _ : state) {
    a = run_app({"--console", "--render"}, script, 3);
    if (a.lines.size() < 3) {
      state.SkipWithError("the app did not run the stage");
      return;
    }
    state.SetIterationTime(a.seconds);
  }
  state.counters["app_peak_rss_MiB"] = a.peak_rss_mib;
  state.counters["budget_MiB"] = 100;
  state.counters["met"] = a.peak_rss_mib <= 100;
}

// `aliftaxi --check`: every scene and template loaded and checked, to exit.
void app_check(benchmark::State& state) {
  app_result r;
  for (auto _ : state) {
    r = run_app({"--check"}, "", 0);
    if (r.lines.empty() && !r.clean) {
      state.SkipWithError("the app did not run --check");
      return;
    }
    state.SetIterationTime(r.seconds);
  }
  state.counters["exit_ok"] = r.clean ? 1 : 0;
  state.counters["app_peak_rss_MiB"] = r.peak_rss_mib;
}
#endif

// Play on the real store: `scene` played for a minute to settle, then the
// file writes of the next minute counted; the folder's size after `minutes`
// of play in all. The title changes nothing, so it must write nothing; the
// busiest stage is a run kept going by the player.
void store_session(benchmark::State& state, std::string scene, double minutes) {
  data_folder dir;
  session g(scene, scene == busiest_stage);
  if (!g.error.empty() || dir.path.empty()) {
    state.SkipWithError(g.error.empty() ? "no data folder" : g.error.c_str());
    return;
  }
  g.rt->set_store(engine::open_store(dir.path.string(), [](const std::string&) {}));
  if (g.player) g.player = std::make_unique<bench::taxi_player>(*g.rt);  // its tokens in this store
  g.play(60.0);
  const std::uint64_t before = g.rt->store().writes();
  for (auto _ : state) g.play(60.0);
  const double per_minute = static_cast<double>(g.rt->store().writes() - before) /
                            static_cast<double>(state.iterations());
  g.play(std::max(0.0, (minutes - 1.0 - static_cast<double>(state.iterations())) * 60.0));
  state.counters["writes_per_minute"] = per_minute;
  if (scene == "title") {
    state.counters["budget_writes_per_minute"] = 0;
    state.counters["met"] = per_minute == 0.0;
  }
  g.count_player(state);
  state.counters["db_KiB_after_" + std::to_string(int(minutes)) + "min"] = dir.bytes() / 1024.0;
}

// Spawning a board's worth (28) of copies of a template, letting them start,
// and removing them again.
void board_fill(benchmark::State& state, std::string scene, std::string templ) {
  session g(scene, false);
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
  session g("mainstage", false);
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
    last_hit->set_shared(g.rt->class_values(), engine::value{std::int32_t{28}});
    g.frame();
    state.PauseTiming();
    letters = g.rt->entities_in_order().size() - before;
    state.ResumeTiming();
  }
  state.counters["entities_added"] = static_cast<double>(letters);
}

// Registers the benchmarks for the scenes that exist now, in the order they
// run. The game/run/ ones are one run of the busiest stage, measured on the
// way; every other one is meant for a fresh process.
const bool registered = [] {
  const bool busiest = scene_exists(busiest_stage);
  const std::string stage = busiest_stage;
  auto once = [](benchmark::internal::Benchmark* b, benchmark::TimeUnit unit) {
    b->Unit(unit)->UseManualTime()->Iterations(1);
  };
  if (busiest) {
    for (double minutes : {1.0, 10.0, 30.0, 60.0}) {
      const std::string at = std::to_string(int(minutes)) + "min";
      once(benchmark::RegisterBenchmark(("game/run/" + stage + "/frame_at_" + at).c_str(),
                                        run_point, stage, minutes),
           benchmark::kMicrosecond);
      if (minutes == 30.0)
        benchmark::RegisterBenchmark(("game/run/" + stage + "/render_at_" + at).c_str(),
                                     render_in_run, minutes)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(600);
    }
  }
  // The frame of another stage's run at the given minutes.
  auto run_points = [&once](const std::string& run_stage, std::initializer_list<double> at) {
    if (!scene_exists(run_stage)) return;
    for (double minutes : at)
      once(benchmark::RegisterBenchmark(
               ("game/run/" + run_stage + "/frame_at_" + std::to_string(int(minutes)) + "min")
                   .c_str(),
               run_point, run_stage, minutes),
           benchmark::kMicrosecond);
  };
  run_points(final_stage, {10.0, 30.0, 60.0});  // the other stage with charged jumps, settled
  run_points(cone_stage, {1.0, 10.0, 60.0});
  if (busiest) {
    benchmark::RegisterBenchmark(("game/fresh/render/" + stage).c_str(), render_fresh)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(600);
    once(benchmark::RegisterBenchmark(("game/fresh/speed/" + stage).c_str(), stage_speed, stage,
                                      true, false),
         benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("game/sleeping/" + stage).c_str(), sleeping_passengers)
        ->Arg(0)
        ->Arg(50)
        ->Arg(100)
        ->Arg(200)
        ->Arg(400)
        ->Arg(800)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(1);
  }
  if (scene_exists("mainstage")) {
    once(benchmark::RegisterBenchmark("game/fresh/speed/mainstage", stage_speed,
                                      std::string("mainstage"), false, false),
         benchmark::kMillisecond);
    once(benchmark::RegisterBenchmark("game/fresh/speed/mainstage_recorded", stage_speed,
                                      std::string("mainstage"), false, true),
         benchmark::kMillisecond);
  }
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
#ifdef ALIFTAXI_APP
  once(benchmark::RegisterBenchmark("game/start/headless_first_answer", first_answer_headless,
                                    false),
       benchmark::kMillisecond);
  once(benchmark::RegisterBenchmark("game/start/headless_first_answer_returning",
                                    first_answer_headless, true),
       benchmark::kMillisecond);
  once(benchmark::RegisterBenchmark("game/start/offscreen_first_drawn", first_frame_offscreen),
       benchmark::kMillisecond);
  once(benchmark::RegisterBenchmark("game/start/window_first_presented", first_frame_window, false),
       benchmark::kMillisecond);
  once(benchmark::RegisterBenchmark("game/start/window_first_presented_mute", first_frame_window,
                                    true),
       benchmark::kMillisecond);
  if (busiest)
    once(benchmark::RegisterBenchmark("game/memory/app_stage_50s", app_memory),
         benchmark::kMillisecond);
  benchmark::RegisterBenchmark("game/check_all_scenes", app_check)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(5);
#endif
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
