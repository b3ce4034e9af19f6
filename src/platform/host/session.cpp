/*
 * Collects what a recording starts from and plays recordings back. For a replay,
 * make_replay_folder() puts the carried files in place first, then replay_world opens the services
 * and the store over that folder, and only then is a scene loaded. Window recordings run through
 * the window loop, with replay_presenter supplying frame times and input; console recordings step
 * the runtime directly, with their loads and presses in between. Both paths add to the world's
 * `replayed` before stepping a frame, because the review clock reads it.
 */
#include "platform/host/session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/base/utf8_path.h"
#include "platform/frame/frame_step.h"
#include "platform/present/null_presenter.h"
#include "platform/store/data_folder.h"
#include "platform/store/plain_files.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The game's own files a replay needs besides the store (carried as its
// values): the ranking board and the review prompt's memory. Nothing else of
// the folder goes into a recording, which may end up in a bug report.
constexpr const char* carried_names[] = {"ranking.db", "ranking.db-wal", "review.txt"};

bool carried(const std::string& name) {
  return std::find(std::begin(carried_names), std::end(carried_names), name) !=
         std::end(carried_names);
}

// 64 MiB, or 67,108,864 bytes; a larger file is left out without an error.
constexpr long long largest_carried = 64ll << 20;

}  // namespace

// Failures only shorten the list: no folder gives an empty one, and a file that cannot be read is
// skipped, so recording can still begin.
std::vector<std::pair<std::string, std::string>> carried_files(const std::string& data_dir) {
  std::vector<std::pair<std::string, std::string>> out;
  if (data_dir.empty()) return out;
  std::string why;
  auto folder = data_folder::open(data_dir, why);
  if (!folder) return out;
  // Only regular files of one name: never through a link, never a FIFO.
  for (const char* name : carried_names) {
    std::string bytes;
    if (folder->kind_of(name) == entry_kind::regular && folder->size_of(name) <= largest_carried &&
        folder->read_all(name, bytes, why))
      out.emplace_back(name, std::move(bytes));
  }
  return out;
}

recording_start recording_start_of(std::uint64_t seed, const std::string& scene, const store& s,
                                   std::vector<std::pair<std::string, std::string>> files) {
  recording_start start;
  start.seed = seed;
  start.scene = scene;
  start.wall_seconds = static_cast<std::int64_t>(std::time(nullptr));
  for (const std::string& key : s.keys())
    if (auto v = s.get(key)) start.store.emplace_back(key, *v);
  start.files = std::move(files);
  return start;
}

// Fails with an empty string and `error` set. Files written before a failure stay in the folder.
std::string make_replay_folder(const recording_start& start, const std::string& dir,
                               std::string& error) {
  std::error_code ec;
  std::string folder = dir;
  if (folder.empty()) {
    std::string why;
    folder = make_temp_folder("aliftaxi-replay", why);
    if (folder.empty()) {
      error = "cannot make a folder to replay in: " + why;
      return "";
    }
  } else {
    // The next check would refuse this folder too; testing for the store first gives the more
    // telling message.
    if (fs::exists(utf8_path(folder) / "progress.db", ec)) {
      error = folder +
              " holds saved progress; a replay starts from the recording's own copy, give it an "
              "empty folder";
      return "";
    }
    // A replay writes only into a folder of its own: never over a player's
    // ranking board or review memory.
    if (fs::exists(utf8_path(folder), ec) && !fs::is_empty(utf8_path(folder), ec)) {
      error =
          folder +
          " is not empty; a replay plays in a folder of its own, give it an empty or new folder";
      return "";
    }
    // An empty folder that already exists is no error here, and success clears whatever the
    // earlier checks left in ec.
    fs::create_directories(utf8_path(folder), ec);
    if (ec) {
      error = "cannot make the data folder " + folder + ": " + ec.message();
      return "";
    }
  }
  // The list of carried names limits writing as well as gathering, so a recording cannot place any
  // other file in the folder.
  for (const auto& [name, content] : start.files) {
    // Names come from a file: only plain names in the folder itself.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\:") != std::string::npos || !carried(name)) {
      error = "the recording names a data file \"" + name + "\" that is not a plain file name";
      return "";
    }
    std::ofstream out(utf8_path(folder) / utf8_path(name), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
      error = "cannot write " + utf8_text(utf8_path(folder) / utf8_path(name));
      return "";
    }
  }
  return folder;
}

// Keys absent from the recording are left as they are, which is why `s` has to be fresh. A value
// that is not an int must be a float, or std::get throws.
void restore_store(const recording_start& start, store& s) {
  for (const auto& [key, v] : start.store) {
    if (const auto* i = std::get_if<std::int32_t>(&v))
      s.set_int(key, *i);
    else
      s.set_float(key, std::get<float>(v));
  }
  s.commit();
}

replay_presenter::replay_presenter(const recording& r, presenter& inner, double until)
    : recording_(r), inner_(inner), until_(until) {}

// Adds the frame's time but does not move to the next frame; poll() does that. Each true result
// therefore needs exactly one poll() before the next call, or the same frame is counted twice.
bool replay_presenter::next(double& real_dt) {
  if (closed_ || next_ >= recording_.frames.size()) return false;
  const double dt = recording_.frames[next_].real_dt;
  // A negative limit means none. The small slack absorbs rounding: frames of 0.1 and 0.2 add up to
  // slightly more than 0.3, yet both play with a limit of 0.3.
  if (until_ >= 0.0 && elapsed_ + dt > until_ + 1e-9) return false;
  elapsed_ += dt;
  real_dt = dt;
  return true;
}

// Call only after next() returned true, since the index is not checked here. If the inner window
// was closed, this frame's input is still handed over and the following next() ends the replay.
void replay_presenter::poll(input_events& ev) {
  input_events own;
  inner_.poll(own);
  if (own.quit) closed_ = true;
  ev = recording_.frames[next_++].input;
}

// `replayed` is declared before `services`, so it is already zero when the services receive a
// clock that reads it. That clock holds `this`, which is one reason the world must not be copied.
replay_world::replay_world(const registry& classes, const std::string& assets, const recording& rec,
                           const std::string& folder, std::function<void(const std::string&)> log)
    : services(
          [&] {
            local_services_options so;
            so.simulate = !rec.start.console;  // as the recorded window (or console) had them
            so.data_dir = folder;
            so.ads.seed = rec.start.seed;
            // Recorded time instead of the real clock, in whole seconds: a start of 1000 with 2.9
            // seconds replayed gives 1002.
            so.review.now = [this, start = rec.start.wall_seconds] {
              return start + static_cast<std::int64_t>(replayed);
            };
            return so;
          }(),
          log),
      rt(classes, {assets, rec.start.seed}) {
  rt.set_log_sink(log);
  if (rec.start.shuffle != 0) rt.set_shuffle(rec.start.shuffle);
  rt.set_store(open_store(folder, log));
  // Filled before any scene is loaded, so the first scene finds the recorded values.
  restore_store(rec.start, rt.store());
  rt.set_services(services.interfaces());
}

// Runs before the members are destroyed, so the runtime has let go of the service interfaces by
// the time `services` goes.
replay_world::~replay_world() { rt.set_services({}); }

void play_back(window_loop& loop, replay_presenter& feed, double& replayed, bool paced,
               double speed) {
  using clock = std::chrono::steady_clock;
  const auto begun = clock::now();
  double dt = 0.0;
  while (feed.next(dt)) {
    replayed += dt;
    // Due times count from the start of playback, not from the previous frame, so one late frame
    // does not delay the rest. With 3.0 seconds replayed at speed 2, the frame is due 1.5 seconds
    // in. The speed must not be zero.
    const auto due = begun + std::chrono::duration_cast<clock::duration>(
                                 std::chrono::duration<double>(replayed / speed));
    // Drawing waits for the display; a replay behind its pace skips it.
    if (!loop.step(dt, !paced || clock::now() < due)) break;
    if (paced) std::this_thread::sleep_until(due);
  }
}

namespace {

// A console session played again: its loads and presses before each frame,
// then the frame as the console ran it.
bool replay_console_frames(replay_world& world, const recording& rec, double until,
                           const std::function<void(const std::string&)>& log) {
  runtime& rt = world.rt;
  double elapsed = 0.0;
  for (const recorded_frame& f : rec.frames) {
    // The same limit and slack as replay_presenter::next(), so both kinds of recording stop at the
    // same time.
    if (until >= 0.0 && elapsed + f.real_dt > until + 1e-9) break;
    elapsed += f.real_dt;
    for (const frame_event& e : f.events) {
      if (e.what == frame_event::kind::load) {
        const auto names = rt.scene_names();
        std::vector<load_error> errors;
        // A load that fails ends the replay, since the later frames were recorded in that scene.
        if (std::find(names.begin(), names.end(), e.name) == names.end() ||
            !rt.load_scene_now(e.name, errors)) {
          log("aliftaxi: the recording loads a scene \"" + e.name + "\" that does not load");
          return false;
        }
      } else {
        // Split at the first dot: "Door.open" gives "Door" and "open". A name without a dot, or a
        // button that is not found, is passed over and the replay goes on.
        const auto dot = e.name.find('.');
        entity* b = dot == std::string::npos
                        ? nullptr
                        : button_bound(rt, e.name.substr(0, dot), e.name.substr(dot + 1));
        if (b) rt.press(*b);
      }
    }
    world.replayed += f.real_dt;
    frame_step(rt, &world.services, f.input, f.real_dt);
  }
  return true;
}

}  // namespace

// The status stays 1 unless the frames were played; `after` is not called when the first scene, or
// a console load later on, fails.
int replay_headless(const registry& classes, const std::string& assets, const recording& rec,
                    const std::string& folder, double until, presenter* render,
                    const std::function<void(const std::string&)>& log,
                    const std::function<int(runtime&, local_services&)>& after) {
  replay_world world(classes, assets, rec, folder, log);
  auto audio = make_null_audio();
  world.rt.audio().set_device(audio.get());
  auto none = make_null_presenter();
  std::vector<load_error> errors;
  int status = 1;
  if (rec.start.console) {
    // A console session may start with no scene: its first `load` is an event.
    if ((rec.start.scene.empty() || world.rt.load_scene_now(rec.start.scene, errors)) &&
        replay_console_frames(world, rec, until, log))
      status = after(world.rt, world.services);
  } else if (world.rt.load_scene_now(rec.start.scene, errors)) {
    replay_presenter feed(rec, render ? *render : *none, until);
    window_loop loop(world.rt, world.services, feed, *audio, false);
    // Unpaced, so each step is told to draw and nothing sleeps.
    play_back(loop, feed, world.replayed, false);
    status = after(world.rt, world.services);
  }
  // Holds only errors of the first scene; a later console load reports its own failure where it
  // happens.
  for (const load_error& e : errors) log(e.text());
  if (!errors.empty()) log("aliftaxi: scene \"" + rec.start.scene + "\" did not load");
  // `audio` is destroyed before `world`, being declared after it, so the runtime must drop the
  // pointer first.
  world.rt.audio().set_device(nullptr);
  return status;
}

}  // namespace engine
