#include "platform/web/web_app.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/state_hash.h"
#include "platform/host/cli.h"
#include "platform/host/online_setup.h"
#include "platform/host/recording.h"
#include "platform/host/run_recorder.h"
#include "platform/host/session.h"
#include "platform/host/version.h"
#include "platform/host/window_loop.h"
#include "platform/present/sdl_presenter.h"
#include "platform/present/window_identity.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"
#include "platform/store/data_folder.h"
#include "platform/store/folder_log.h"
#include "platform/store/store.h"
#include "platform/web/names_fonts.h"
#include "platform/web/page_audio.h"
#include "platform/web/web_online.h"

namespace engine {

namespace {

// Where the page puts things: the preloaded assets, and the folder it mounts
// over IndexedDB before the game starts.
constexpr const char* assets_dir = "/assets";
constexpr const char* data_dir = "/data";

// Everything a frame needs. It outlives main(), which returns once the
// browser has the loop.
struct web_session {
  // The log is kept across visits and rotated as on the desktop; only the
  // tab that holds the saves writes it.
  folder_log log_file;
  bool log_written = false;
  std::unique_ptr<local_services> services;
  std::unique_ptr<runtime> rt;
  std::unique_ptr<presenter> window;
  page_audio audio;
  bool mute = false;
  std::unique_ptr<window_loop> loop;
  recording_writer recorder;
  bool recording = false;
  std::unique_ptr<run_recorder> runs;      // online: the session behind each new best's send
  webcrypto_identity* identity = nullptr;  // online: its signatures are handed over each frame
  std::uint64_t outbox_changes = 0;
  std::uint64_t outbox_changes_seen = 0;
  std::unique_ptr<console> probe;  // made on the first question from the page's tests
  double last_ms = 0;
  std::uint64_t writes_seen = 0;
  bool drawn = false;
  bool board_opened = false;  // ranking.db waits until the first frames are drawn

  void log(const std::string& line) {
    std::cout << line << std::endl;  // the page's console
    log_file.write(line);
    log_written = true;
  }
};

web_session* session = nullptr;
// The classes, for replays in the page: each replays in a runtime of its
// own, with class-wide values as a fresh program has them.
const registry* the_classes = nullptr;
// Asks the page to copy /data to IndexedDB (it coalesces requests).
void save_to_browser() {
  EM_ASM({
    if (Module.aliftaxiSave) Module.aliftaxiSave();
  });
}

// The page's own timing of the game's share of each animation frame.
EM_JS(void, report_frame_time, (double ms), {
  if (Module.aliftaxiFrameTime) Module.aliftaxiFrameTime(ms);
});

// The services go online over the page's fetch() and WebCrypto, as the
// desktop's do over libcurl and libsodium: the session is recorded from its
// start, each new best goes to the outbox, and board 0's send takes the run
// that set "Time".
void go_online(web_session& s, const cli_options& o, const std::string& url,
               std::unique_ptr<outbox_store> outbox, const std::shared_ptr<data_folder>& folder,
               const std::vector<std::pair<std::string, std::string>>& carried,
               const std::function<void(const std::string&)>& log) {
  online_options oo;
  oo.url = url;
  oo.version = game_version;
  oo.player_name = [] { return session->services->ranking.player_name(); };
  auto identity = std::make_unique<webcrypto_identity>();
  s.identity = identity.get();
  auto kept = std::make_unique<counted_outbox>(
      outbox ? std::move(outbox) : make_memory_outbox_store(), s.outbox_changes);
  auto client = std::make_unique<online_ranking>(std::move(oo), std::move(kept),
                                                 std::make_unique<fetch_transport>(),
                                                 std::move(identity), log);
  s.runs = std::make_unique<run_recorder>(
      *s.rt, recording_start_of(o.seed, o.scene, s.rt->store(), carried), folder,
      [](const run_claim_out& c) {
        if (online_ranking* on = session->services->ranking.online_client()) on->submit(c);
      });
  run_recorder* r = s.runs.get();
  s.services->ranking.go_online(std::move(client), [r] { return r->board0(); });
}

void one_frame() {
  web_session& s = *session;
  const double now = emscripten_get_now();
  double dt = s.last_ms > 0 ? (now - s.last_ms) / 1000.0 : 0.0;
  if (s.recording || s.runs) dt = whole_microseconds(dt);  // what the recording can hold exactly
  if (s.identity) s.identity->deliver();
  s.last_ms = now;
  const bool open = s.loop->step(dt);
  report_frame_time(emscripten_get_now() - now);
  if (s.drawn && s.audio.opened() && !s.board_opened) {
    s.board_opened = true;  // after the first frames, before anyone plays
    s.services->ranking.open_board();
  }
  if (s.drawn && !s.audio.opened()) {
    s.audio.open(make_sdl_audio(
        assets_dir, s.mute, [](const std::string& line) { session->log(line); }, {}, true));
  }
  if (!s.drawn) {
    s.drawn = true;
    EM_ASM({
      if (Module.aliftaxiFirstFrame) Module.aliftaxiFirstFrame();
    });
  }
  // Written back after every commit that reached the file, every change of
  // the outbox, and after new log lines.
  const std::uint64_t writes = s.rt->store().writes();
  if (writes != s.writes_seen || s.log_written || s.outbox_changes != s.outbox_changes_seen) {
    s.writes_seen = writes;
    s.outbox_changes_seen = s.outbox_changes;
    s.log_written = false;
    save_to_browser();
  }
  if (!open) {
    s.log("aliftaxi: " + s.loop->stats().summary());
    save_to_browser();
    emscripten_cancel_main_loop();
  }
}

// What the start's steps hand on to each other.
struct start_state {
  cli_options o;
  std::shared_ptr<data_folder> folder;
  std::unique_ptr<outbox_store> outbox;
  std::string ranking_url;
  std::vector<std::pair<std::string, std::string>> carried;
};
start_state* starting = nullptr;

void log_line(const std::string& line) { session->log(line); }

// For the start-up benchmark's breakdown: a performance mark in the page.
EM_JS(void, mark_in_page, (const char* name), { performance.mark(UTF8ToString(name)); });

// The window and its renderer (the page's WebGL context), then the loop that
// draws the game in it.
bool make_window(web_session& s, start_state& st) {
  window_options wo;
  wo.assets_dir = assets_dir;
  wo.vsync = false;  // the browser paces the frames
  wo.log = log_line;
  std::string why;
  s.window = make_window_presenter(wo, why);
  if (!s.window) {
    s.log("aliftaxi: cannot draw in the page (" + why + ")");
    return false;
  }
  s.loop = std::make_unique<window_loop>(*s.rt, *s.services, *s.window, s.audio, st.o.fps);
  if (s.recording) s.loop->record_into(&s.recorder);
  if (s.runs) s.loop->watch(s.runs.get());
  s.writes_seen = s.rt->store().writes();
  return true;
}

// The local services (the ranking board's file, adverts, the rating dialog),
// and the outbox first when the game goes online, so the session's recording
// knows to carry the folder's files as they were before the services opened
// them.
bool open_services(web_session& s, start_state& st) {
  std::string problem;
  st.folder = data_folder::open(data_dir, problem);
  if (!st.folder) s.log("aliftaxi: " + problem);
  st.outbox = open_outbox_if_used(st.o, st.folder, log_line);
  st.ranking_url = ranking_url_for(st.o, st.outbox.get());
  if (!st.o.record.empty() || !st.ranking_url.empty()) st.carried = carried_files(data_dir);
  local_services_options so;
  so.simulate = true;
  so.data_dir = data_dir;
  so.board_when_used = true;  // the first frame does not wait for ranking.db
  so.ads.seed = st.o.seed;
  so.review.open_store_page = open_store_page;  // the project's page, in a new tab
  s.services = std::make_unique<local_services>(so, log_line);
  return true;
}

// The runtime over the saved progress, online when a service is named
// (?ranking=URL, the setting or the build's address).
bool open_runtime(web_session& s, start_state& st) {
  s.rt = std::make_unique<runtime>(*the_classes, runtime_options{assets_dir, st.o.seed});
  s.rt->set_log_sink(log_line);
  s.rt->set_store(st.folder ? open_store(st.folder, log_line) : open_store(data_dir, log_line));
  s.rt->set_services(s.services->interfaces());
  if (!st.ranking_url.empty())
    go_online(s, st.o, st.ranking_url, std::move(st.outbox), st.folder, st.carried, log_line);
  s.mute = st.o.mute;
  s.rt->audio().set_device(&s.audio);
  return true;
}

// The recording, when asked for, and the first scene.
bool load_first_scene(web_session& s, start_state& st) {
  const cli_options& o = st.o;
  if (!o.record.empty()) {
    std::string error;
    if (!s.recorder.open(o.record,
                         recording_start_of(o.seed, o.scene, s.rt->store(), std::move(st.carried)),
                         error)) {
      s.log("aliftaxi: " + error);
      return false;
    }
    s.recording = true;
  }
  const auto names = s.rt->scene_names();
  std::vector<load_error> errors;
  if (std::find(names.begin(), names.end(), o.scene) == names.end()) {
    s.log("aliftaxi: no scene named \"" + o.scene + "\"");
    return false;
  }
  if (!s.rt->load_scene_now(o.scene, errors)) {
    for (const load_error& e : errors) s.log(e.text());
    s.log("aliftaxi: scene \"" + o.scene + "\" did not load");
    return false;
  }
  return true;
}

// The start, cut into steps that each run as a task of their own, so the
// page paints and answers between them rather than freezing for the whole
// start; each ends with a page mark of its name. The window comes last: the
// browser brings up its GPU side meanwhile (the page starts it), so the
// steps before it do not wait for that.
struct start_step {
  const char* mark;
  bool (*run)(web_session&, start_state&);
};
constexpr start_step start_steps[] = {
    {"aliftaxi-services", open_services},
    {"aliftaxi-store", open_runtime},
    {"aliftaxi-scene", load_first_scene},
    {"aliftaxi-window", make_window},
};

void start_step_at(void* index) {
  const auto i = reinterpret_cast<std::uintptr_t>(index);
  web_session& s = *session;
  bool ok = false;
  try {
    ok = start_steps[i].run(s, *starting);
  } catch (const std::exception& e) {
    s.log(std::string("aliftaxi: stopped by an internal error: ") + e.what());
  }
  if (!ok) {
    save_to_browser();  // the log says why
    return;
  }
  mark_in_page(start_steps[i].mark);
  if (i + 1 < std::size(start_steps)) {
    emscripten_async_call(start_step_at, reinterpret_cast<void*>(i + 1), 0);
    return;
  }
  delete starting;
  starting = nullptr;
  // Every animation frame, from the browser.
  emscripten_set_main_loop(one_frame, 0, false);
}

}  // namespace

int run_web_app(int argc, char** argv, const registry& classes) {
  fetch_names_fonts_on_demand();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const cli_parse parsed = parse_command_line(args);
  if (!parsed.ok) {
    std::cerr << "aliftaxi: " << parsed.error << '\n';
    return 2;
  }
  starting = new start_state;
  cli_options& o = starting->o;
  o = parsed.options;
  settle_seed(o);
  the_classes = &classes;
  session = new web_session;  // never freed: the page's life is the game's
  web_session& s = *session;
  // The page holds a lock for the saves while it lives; a second tab of the
  // same site did not get it and plays on what is saved, saving nothing.
  if (const char* elsewhere = std::getenv("ALIFTAXI_HELD_ELSEWHERE");
      elsewhere && *elsewhere == '1') {
    data_folder::held_elsewhere(
        "the game is open in another tab of this browser; this one plays on what was saved and "
        "saves nothing");
  }
  std::string problem;
  const auto folder = data_folder::open(data_dir, problem);
  if (folder && folder->can_save()) {
    std::string why;
    if (!s.log_file.open(folder, why))
      s.log("aliftaxi: the log cannot be kept in /data/aliftaxi.log (" + why + ")");
  }
  s.log("aliftaxi: seed " + std::to_string(o.seed));
  // The rest of the start comes in steps; main returns and the game stays.
  emscripten_async_call(start_step_at, nullptr, 0);
  return 0;
}

}  // namespace engine

// For the page's tests: one console line, its answer (the console's own
// words); empty before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* aliftaxi_console(const char* line) {
  static std::string answer;
  answer.clear();
  engine::web_session* s = engine::session;
  if (!s || !s->loop) return answer.c_str();
  if (!s->probe) s->probe = std::make_unique<engine::console>(*s->rt, s->services.get());
  if (auto a = s->probe->execute(line ? line : "")) answer = *a;
  return answer.c_str();
}

// For the page's tests: 1 while a service's dialog or advert is on top.
extern "C" EMSCRIPTEN_KEEPALIVE int aliftaxi_overlay() {
  engine::web_session* s = engine::session;
  return s && s->services && s->services->active_overlay() ? 1 : 0;
}

// For the page's tests: plays the recording at `path` headless, in a folder
// of its own, as the desktop's --replay does (to `until` seconds into it when
// that is 0 or more, as --until), and answers "state HEX" (the
// state it ends in; its lines go to /tmp/replay.state) or "error: ..." The
// page's own game is held still
// meanwhile and its class-wide state put back afterwards.
extern "C" EMSCRIPTEN_KEEPALIVE const char* aliftaxi_replay(const char* path, double until) {
  static std::string answer;
  using namespace engine;
  if (!the_classes || !path) return (answer = "error: the game has not started").c_str();
  recording rec;
  std::string error;
  if (!read_recording(path, rec, error)) return (answer = "error: " + error).c_str();
  static int replays = 0;
  const std::string dir = "/tmp/replay-" + std::to_string(++replays);
  const std::string folder = make_replay_folder(rec.start, dir, error);
  if (folder.empty()) return (answer = "error: " + error).c_str();
  answer = "error: the recording did not replay";
  replay_headless(
      *the_classes, assets_dir, rec, folder, until, nullptr,
      [](const std::string& line) { std::cerr << line << '\n'; },
      [&](runtime& rt, local_services&) {
        const auto lines = state_lines(rt);
        answer = "state " + state_hash(lines);
        // What the state is made of, for a test to show what differs.
        std::ofstream out("/tmp/replay.state", std::ios::trunc);
        for (const auto& l : lines) out << l << '\n';
        return 0;
      });
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return answer.c_str();
}
