// Recording a session and playing one back, around the window loop: what a
// recording starts from, the folder a replay plays in, and a presenter that
// hands the loop the recorded input frame by frame.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/recording.h"
#include "platform/host/window_loop.h"
#include "platform/runtime/presenter.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"
#include "platform/store/store.h"

namespace engine {

// The start of a recording: the seed, the first scene, every key of the
// store, and the game's own files of the data folder besides the store (the
// ranking board, the review prompt's record), only as regular files of one
// name, never through a link. Nothing else of the folder is carried.
// Read before the services open their files.
std::vector<std::pair<std::string, std::string>> carried_files(const std::string& data_dir);
recording_start recording_start_of(std::uint64_t seed, const std::string& scene, const store& s,
                                   std::vector<std::pair<std::string, std::string>> files);

// Makes the folder a replay plays in and puts the recording's files there:
// `dir` when given (it must be new or empty: a replay never writes over a
// player's files), else a new temporary folder. The folder made, or empty
// with `error` set.
std::string make_replay_folder(const recording_start& start, const std::string& dir,
                               std::string& error);

// The recording's store values written into `s` (a fresh store).
void restore_store(const recording_start& start, store& s);

// Hands the window loop the recorded frames' input in turn. Drawing goes to
// `inner` (a window, an offscreen or a null presenter); the inner window's own
// events are read only to see whether it was closed.
class replay_presenter final : public presenter {
 public:
  replay_presenter(const recording& r, presenter& inner, double until);

  // The next frame's real time, or false at the end of the recording (or at
  // the --until time). The input goes to the next poll.
  bool next(double& real_dt);
  std::size_t played() const { return next_; }
  bool closed() const { return closed_; }

  void poll(input_events& ev) override;
  void draw(const frame_view& view) override { inner_.draw(view); }
  bool screenshot(const std::string& path, std::string& error) override {
    return inner_.screenshot(path, error);
  }
  bool has_window() const override { return inner_.has_window(); }

 private:
  const recording& recording_;
  presenter& inner_;
  double until_;
  double elapsed_ = 0.0;
  std::size_t next_ = 0;
  bool closed_ = false;
};

// The game as a recording started it: services as the recorded window had
// them, over the replay's folder; the runtime seeded from the recording with
// the recorded store. The first scene is not loaded yet.
class replay_world {
 public:
  replay_world(const registry& classes, const std::string& assets, const recording& rec,
               const std::string& folder, std::function<void(const std::string&)> log);
  ~replay_world();
  replay_world(const replay_world&) = delete;
  replay_world& operator=(const replay_world&) = delete;

  double replayed = 0.0;  // recorded real time played so far (the review prompt's clock follows it)
  local_services services;
  runtime rt;
};

// Plays the frames through the window loop as the recorded window ran them.
// Paced: at the recorded pace times `speed`, passes that fall behind skipped
// from drawing; otherwise as fast as it goes. Stops at the end, at the feed's
// --until time, or when its window is closed.
void play_back(window_loop& loop, replay_presenter& feed, double& replayed, bool paced,
               double speed = 1.0);

// A whole headless replay: the recording played from its start in `folder`
// to its end (or `until`), drawn into `render` when given; then `after` runs
// on the game as the replay left it, and its result is returned. 1 when the
// first scene does not load.
int replay_headless(const registry& classes, const std::string& assets, const recording& rec,
                    const std::string& folder, double until, presenter* render,
                    const std::function<void(const std::string&)>& log,
                    const std::function<int(runtime&, local_services&)>& after);

}  // namespace engine
