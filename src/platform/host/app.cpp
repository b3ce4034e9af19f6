#include "platform/host/app.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/base/utf8_path.h"
#include "platform/console/console.h"
#include "platform/console/state_hash.h"
#include "platform/host/cli.h"
#include "platform/host/install_place.h"
#include "platform/host/online_setup.h"
#include "platform/host/os_process.h"
#include "platform/host/recording.h"
#include "platform/host/run_recorder.h"
#include "platform/host/session.h"
#include "platform/host/verify.h"
#include "platform/host/version.h"
#include "platform/host/window_loop.h"
#include "platform/present/null_presenter.h"
#include "platform/present/sdl_presenter.h"
#include "platform/present/stderr_capture.h"
#include "platform/present/window_identity.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"
#include "platform/store/data_folder.h"
#include "platform/store/folder_log.h"
#include "platform/store/player_settings.h"
#include "platform/store/store.h"

namespace engine {

namespace {

// The folder for saved progress, rankings and the log: --data-dir, else the
// platform's preferences folder. Empty when there is none to be had.
std::string data_folder_path(const cli_options& o, std::string& problem) {
  std::string dir = o.data_dir;
  if (dir.empty()) {
    if (char* pref = SDL_GetPrefPath("alif", "aliftaxi")) {
      dir = pref;
      SDL_free(pref);
    } else {
      problem =
          std::string("no preferences folder (") + SDL_GetError() + "); progress is kept in memory";
      return "";
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(utf8_path(dir), ec);
  if (ec) problem = "cannot make the data folder " + dir + ": " + ec.message();
  return dir;
}

int check(const registry& classes, const std::string& assets) {
  runtime rt(classes, {assets, 1});
  rt.set_log_sink([](const std::string& line) { std::cerr << line << '\n'; });
  std::vector<load_error> errors;
  const bool sound = rt.check_all(errors);
  for (const load_error& e : errors) std::cout << e.text() << '\n';
  if (sound && errors.empty()) {
    std::cout << "check: every scene and template is sound\n";
    return 0;
  }
  std::cout << "check: " << errors.size() << " error" << (errors.size() == 1 ? "" : "s") << '\n';
  return 1;
}

bool load_first_scene(runtime& rt, const std::string& name,
                      const std::function<void(const std::string&)>& log) {
  const auto names = rt.scene_names();
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    log("aliftaxi: no scene named \"" + name + "\"");
    return false;
  }
  std::vector<load_error> errors;
  if (rt.load_scene_now(name, errors)) return true;
  for (const load_error& e : errors) log(e.text());
  log("aliftaxi: scene \"" + name + "\" did not load");
  return false;
}

// Takes the audio device away from the runtime however the run ends, so the
// last scene's teardown never reaches a device already gone.
struct device_lease {
  runtime& rt;
  device_lease(runtime& r, audio_device* d) : rt(r) { rt.audio().set_device(d); }
  ~device_lease() { rt.audio().set_device(nullptr); }
  device_lease(const device_lease&) = delete;
  device_lease& operator=(const device_lease&) = delete;
};

int run_console(runtime& rt, local_services& services, const cli_options& o,
                const std::string& assets, const std::function<void(const std::string&)>& log,
                frame_watcher* watcher) {
  // A bot that stops reading must not kill the game before it commits: a
  // write to a closed pipe fails instead, and the console ends as it would.
  ignore_broken_pipes();
  auto audio = make_null_audio();
  device_lease lease(rt, audio.get());
  std::unique_ptr<presenter> render;
  if (o.render) {
    std::string why;
    render = make_offscreen_presenter(assets, why, log);
    if (!render) {
      log("aliftaxi: cannot render offscreen: " + why);
      return 1;
    }
  }
  if (o.scene_given && !load_first_scene(rt, o.scene, log)) return 1;
  console c(rt, &services, {o.strict, render.get(), watcher});
  return c.run(std::cin, std::cout);
}

// A recording or replaying program that is no console ends with the state
// it reached, as the last line on standard output.
void say_state(runtime& rt) {
  const auto lines = state_lines(rt);
  if (const char* dump = std::getenv("ALIFTAXI_STATE_DUMP")) {
    std::ofstream out(dump);
    for (const auto& l : lines) out << l << '\n';
  }
  std::cout << "state " << state_hash(lines) << std::endl;
}

// `start_opening` sets the services and the saved progress opening, `ready`
// gives them once they are open; `carried` is what a recording takes of the
// data folder.
int run_window(runtime& rt, const std::function<void()>& start_opening,
               const std::function<local_services&()>& ready, const cli_options& o,
               const std::string& assets, const std::function<void(const std::string&)>& log,
               const std::function<void(const std::string&)>& file_log,
               std::vector<std::pair<std::string, std::string>> carried,
               frame_watcher* const& watcher) {
  window_options wo;
  wo.assets_dir = assets;
  // Opened as it will be, so a stored full screen does not flash a window first.
  wo.fullscreen = o.fullscreen || read_player_settings(rt.store()).fullscreen;
  wo.log = log;
  // Once the display's video is set up (its input-method setup runs slower
  // beside busy threads), so the disk's waits overlap the window and renderer.
  wo.video_ready = start_opening;
  std::string why;
  std::unique_ptr<presenter> window = make_window_presenter(wo, why);
  if (!window) {
    log("aliftaxi: no display to open a window on (" + why +
        "); run headless with --console (see --help)");
    return 1;
  }
  start_opening();  // (already under way unless the presenter set up no video)
  // The window's first frames do not wait for the sound device.
  auto audio = make_sdl_audio_in_background(assets, o.mute, log, file_log);
  if (!audio) audio = make_null_audio();
  device_lease lease(rt, audio.get());
  local_services& services = ready();
  recording_writer recorder;
  if (!o.record.empty()) {
    std::string error;
    if (!recorder.open(
            o.record, recording_start_of(o.seed, o.scene, rt.store(), std::move(carried)), error)) {
      log("aliftaxi: " + error);
      return 1;
    }
  }
  if (!load_first_scene(rt, o.scene, log)) return 1;

  using clock = std::chrono::steady_clock;
  window_loop loop(
      rt, services, *window, *audio,
      forced_settings{.mute = o.mute, .fullscreen = o.fullscreen, .show_frame_time = o.fps});
  // For the start-up benchmark: ALIFTAXI_FIRST_FRAME=line writes "presented"
  // on standard output once the first frame is on screen; =quit also ends
  // the run there, as closing the window would.
  const char* first_frame = std::getenv("ALIFTAXI_FIRST_FRAME");
  bool presented = false;
  if (!o.record.empty()) loop.record_into(&recorder);
  loop.watch(watcher);
  bool said_failure = false;
  auto last = clock::now();
  for (;;) {
    const auto now = clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (!o.record.empty() || watcher)
      dt = whole_microseconds(dt);  // what the recording can hold exactly
    if (!loop.step(dt)) break;
    if (first_frame && !presented) {
      presented = true;
      std::cout << "presented" << std::endl;
      if (std::string_view(first_frame) == "quit") {
        rt.store().commit();
        break;
      }
    }
    if (!recorder.failed().empty() && !said_failure) {
      log("aliftaxi: " + recorder.failed());
      said_failure = true;
    }
    if (loop.paused()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The frame summary is for whoever asked (--fps, --verbose); the log file keeps it always.
  (o.fps || o.verbose ? log : file_log)("aliftaxi: " + loop.stats().summary());
  if (!o.record.empty()) say_state(rt);
  return 0;
}

// The services go online: the session is recorded from its start, each new
// best of a board goes to the outbox, and the ranking button's board-0 send
// takes the recording of the run that set "Time".
void go_online(runtime& rt, local_services& services, const cli_options& o, const std::string& url,
               std::unique_ptr<outbox_store> outbox, const std::shared_ptr<data_folder>& folder,
               const std::vector<std::pair<std::string, std::string>>& carried,
               std::unique_ptr<run_recorder>& recorder,
               const std::function<void(const std::string&)>& log) {
  online_options oo;
  oo.url = url;
  oo.version = game_version;
  oo.player_name = [&services] { return services.ranking.player_name(); };
  auto client = make_desktop_online(
      std::move(oo), outbox ? std::move(outbox) : make_memory_outbox_store(), folder, log);
  if (!client) return;
  recording_start start =
      recording_start_of(o.seed, o.console && !o.scene_given ? "" : o.scene, rt.store(), carried);
  start.console = o.console;
  recorder = std::make_unique<run_recorder>(rt, start, folder, [&services](const run_claim_out& c) {
    if (online_ranking* on = services.ranking.online_client()) on->submit(c);
  });
  run_recorder* r = recorder.get();
  services.ranking.go_online(std::move(client), [r] { return r->board0(); });
}

int run_replay(const cli_options& o, const registry& classes, const std::string& assets) {
  const std::function<void(const std::string&)> say = [](const std::string& line) {
    std::cerr << line << '\n';
  };
  recording rec;
  std::string error;
  if (!read_recording(o.replay, rec, error)) {
    say("aliftaxi: " + error);
    return 1;
  }
  const std::string folder = make_replay_folder(rec.start, o.data_dir, error);
  if (folder.empty()) {
    say("aliftaxi: " + error);
    return 1;
  }
  int status = 0;
  {
    // The folder is the replay's own (and often gone at the end): lines go to standard error.
    const std::function<void(const std::string&)>& log = say;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.2f", rec.seconds());
    log("aliftaxi: replaying " + o.replay + ": " + std::to_string(rec.frames.size()) + " frames, " +
        seconds + " s" + (rec.cut ? ", cut short after its last whole frame" : ""));
    if (o.console) {
      std::unique_ptr<presenter> render;
      if (o.render) {
        std::string why;
        render = make_offscreen_presenter(assets, why, log);
        if (!render) log("aliftaxi: cannot render offscreen: " + why);
      }
      if (o.render && !render)
        status = 1;
      else
        status = replay_headless(classes, assets, rec, folder, o.until, render.get(), log,
                                 [&](runtime& rt, local_services& services) {
                                   console c(rt, &services, {o.strict, render.get()});
                                   return c.run(std::cin, std::cout);
                                 });
    } else {
      status = [&] {
        window_options wo;
        wo.assets_dir = assets;
        wo.fullscreen = o.fullscreen;
        wo.log = log;
        std::string why;
        std::unique_ptr<presenter> window = make_window_presenter(wo, why);
        if (!window) {
          log("aliftaxi: no display to open a window on (" + why +
              "); replay headless with --console (see --help)");
          return 1;
        }
        replay_world world(classes, assets, rec, folder, log);
        auto audio = make_sdl_audio(assets, o.mute, log);
        if (!audio) audio = make_null_audio();
        device_lease lease(world.rt, audio.get());
        if (!load_first_scene(world.rt, rec.start.scene, log)) return 1;
        replay_presenter feed(rec, *window, o.until);
        window_loop loop(world.rt, world.services, feed, *audio, o.fps);
        play_back(loop, feed, world.replayed, true, o.speed);
        // The moment it stopped stays on screen until the window is closed.
        audio->pause_all(true);
        for (bool open = !feed.closed(); open;) {
          input_events ev;
          window->poll(ev);
          open = !ev.quit;
          frame_view view = world.rt.view();
          world.services.draw(view);
          window->draw(view);
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        say_state(world.rt);
        return 0;
      }();
    }
  }
  if (o.data_dir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(utf8_path(folder), ec);  // the temporary folder it played in
  }
  return status;
}

}  // namespace

int run_app(int argc, char** argv, const registry& classes) {
  const std::vector<std::string> args = program_arguments(argc, argv);
  const cli_parse parsed = parse_command_line(args);
  cli_options o = parsed.options;
  // What answers on the console gets it on Windows; a window does not.
  attach_text_streams(!parsed.ok || o.console || o.check || o.help || o.version);
  if (!parsed.ok) {
    std::cerr << "aliftaxi: " << parsed.error << "\n" << usage_text();
    return 2;
  }
  settle_seed(o);
  if (o.help) {
    std::cout << usage_text();
    return 0;
  }
  if (o.version) {
    std::cout << "aliftaxi " << game_version << '\n';
    return 0;
  }
  const std::string assets = installed_assets_dir(argc > 0 ? argv[0] : "aliftaxi");
  if (o.check) return check(classes, assets);
  if (!o.replay.empty()) return run_replay(o, classes, assets);
  if (!o.verify.empty())
    return run_verify({o.verify, o.board, o.data_dir}, classes, assets, std::cout, std::cerr);

  std::string problem;
  const std::string data = data_folder_path(o, problem);
  // Log lines go to standard error and to aliftaxi.log in the data folder,
  // once this copy of the game holds the folder; earlier ones wait for it.
  // Either may be called from the thread that opens the audio device.
  folder_log file;
  std::mutex log_lock;
  const std::function<void(const std::string&)> log = [&file, &log_lock](const std::string& line) {
    std::lock_guard<std::mutex> hold(log_lock);
    write_to_stderr(line);  // the terminal's, also while the audio library's chatter is caught
    file.write(line);
  };
  // Lines that are not ours to show the player (a library's own chatter).
  const std::function<void(const std::string&)> file_log = [&file,
                                                            &log_lock](const std::string& line) {
    std::lock_guard<std::mutex> hold(log_lock);
    file.write(line);
  };
  if (!problem.empty()) log("aliftaxi: " + problem);
  std::shared_ptr<data_folder> folder;
  if (problem.empty()) {
    folder = data_folder::open(data, problem);
    if (!folder) log("aliftaxi: " + problem);
  }
  if (folder && folder->can_save()) {
    std::string why;
    if (!file.open(folder, why)) {
      log("aliftaxi: the log cannot be kept in " + folder->path_of(folder_log::file_name) + " (" +
          why + ")");
    }
  }
  file_log("aliftaxi: seed " + std::to_string(o.seed));  // for a report; the terminal stays quiet

  try {
    // The services outlive the runtime: components still call them while the
    // last scene is taken down.
    // A recording carries the data folder's files as they were before the
    // services opened them.
    // Online ranking: the outbox (with the "Online ranking" setting) opens
    // first, so the session's recording knows to carry the folder's files.
    std::unique_ptr<outbox_store> outbox = open_outbox_if_used(o, folder, log);
    const std::string ranking_url = ranking_url_for(o, outbox.get());
    const bool online = !ranking_url.empty();
    auto carried = (o.record.empty() && !online) || !folder
                       ? std::vector<std::pair<std::string, std::string>>{}
                       : carried_files(data);
    std::unique_ptr<run_recorder> recorder;
    frame_watcher* watcher = nullptr;
    local_services_options so;
    so.simulate = !o.console;
    so.data_dir = folder ? data : "";
    so.ads.seed = o.seed;
    so.review.open_store_page = open_store_page;  // a rating opens the store page
    // They (with the ranking board) and the saved progress open on threads
    // of their own, so their waits for the disk overlap; the first scene
    // waits for both. A window starts them once its video is set up, the
    // console at once.
    std::future<std::unique_ptr<local_services>> services_opening;
    std::future<std::unique_ptr<store>> progress_opening;
    bool opening = false;
    const std::function<void()> start_opening = [&] {
      if (opening) return;
      opening = true;
      services_opening = std::async(
          std::launch::async, [&so, &log] { return std::make_unique<local_services>(so, log); });
      progress_opening = std::async(std::launch::async, [&folder, &log] {
        return folder ? open_store(folder, log) : make_memory_store();
      });
    };
    std::unique_ptr<local_services> services;
    runtime rt(classes, {assets, o.seed});
    // The game's debug lines: the console shows them as its protocol does; a
    // window run keeps them in the log file, its terminal quiet (--verbose shows them).
    rt.set_log_sink(o.console || o.verbose ? log : file_log);
    const std::function<local_services&()> ready = [&]() -> local_services& {
      start_opening();
      if (services_opening.valid()) {
        services = services_opening.get();
        rt.set_store(progress_opening.get());
        rt.set_services(services->interfaces());
        // The setting shows this run's address; a new one is kept for the next start.
        services->ranking.address_setting(ranking_url,
                                          [folder, log](const std::string& url, std::string& why) {
                                            if (!folder || !folder->can_save()) {
                                              why = folder ? folder->why_not() : "no data folder";
                                              return false;
                                            }
                                            if (!open_outbox_store(folder, log)->set_address(url)) {
                                              why = "outbox.db cannot be written";
                                              return false;
                                            }
                                            return true;
                                          });
        if (online)
          go_online(rt, *services, o, ranking_url, std::move(outbox), folder, carried, recorder,
                    log);
        watcher = recorder.get();
      }
      return *services;
    };
    // (the console's services are ready before its watcher is read)
    const int status = o.console ? [&] { local_services& s = ready(); return run_console(rt, s, o, assets, log, watcher); }()
                                 : run_window(rt, start_opening, ready, o, assets, log, file_log,
                                              carried, watcher);
    rt.set_services({});
    return status;
  } catch (const std::exception& e) {
    log(std::string("aliftaxi: stopped by an internal error: ") + e.what());
    return 1;
  }
}

}  // namespace engine
