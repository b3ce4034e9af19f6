// A session recorded as its inputs: what the game started from (seed, first
// scene, the store and the data folder's other files) and, frame by frame,
// the real frame time and the input of that frame. The engine is
// deterministic for these, so playing them back gives the same session.
//
// The file is compact and versioned: a magic line, the version, the start,
// then one record per frame, each written whole and flushed at once, so a
// recorder killed at any moment leaves every frame before the last intact.
// Version 2 adds whether the console drove the game (its services answer
// only as told) and, before a frame, the console's scene loads and button
// presses; version 1 files are read as window sessions without them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/input.h"
#include "platform/store/store.h"

namespace engine {

inline constexpr std::uint32_t recording_version = 2;

struct recording_start {
  std::uint64_t seed = 1;
  std::string scene = "boot";     // the first scene
  std::int64_t wall_seconds = 0;  // wall clock at the start (Unix seconds)
  std::uint64_t shuffle =
      0;                 // components shuffled within each phase from this seed; 0: scene order
  bool console = false;  // driven by the console (services not simulated); scene "" for none
  std::vector<std::pair<std::string, stored_value>> store;  // every key, sorted
  std::vector<std::pair<std::string, std::string>> files;   // other files of the data folder
};

// What the console did between frames, done again before the frame.
struct frame_event {
  enum class kind : std::uint8_t { load = 0, press = 1 } what = kind::load;
  std::string name;  // the scene, or CLASS.OP of the button pressed
  bool operator==(const frame_event&) const = default;
};

struct recorded_frame {
  double real_dt = 0.0;  // whole microseconds
  input_events input;
  std::vector<frame_event> events;  // before the frame's input
};

struct recording {
  recording_start start;
  std::vector<recorded_frame> frames;
  bool cut = false;          // the last record was incomplete (the recorder was killed)
  std::size_t scene_at = 0;  // byte offset of the first scene's name, for errors about it
  double seconds() const;    // real time of all frames
};

// Frame times are recorded in whole microseconds; the recorder gives the
// game the rounded time too, so the replay is fed exactly what it was.
double whole_microseconds(double dt);

class recording_writer {
 public:
  recording_writer() = default;
  ~recording_writer();
  recording_writer(const recording_writer&) = delete;
  recording_writer& operator=(const recording_writer&) = delete;

  // Creates (or truncates) `path` and writes the start; false with one line
  // in `error` when it cannot.
  bool open(const std::string& path, const recording_start& start, std::string& error);
  // Appends one frame and flushes it. After a failed write it stops and
  // `failed()` says why (once); the game goes on unrecorded.
  void frame(double real_dt, const input_events& input,
             const std::vector<frame_event>& events = {});
  const std::string& failed() const { return failed_; }

 private:
  void put(const std::string& bytes);
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string failed_;
  vec2 last_pointer_{};  // the position is written only when it moved
};

// The same encoding kept in memory (a run's recording, written out whole).
class recording_buffer {
 public:
  explicit recording_buffer(const recording_start& start);
  void frame(double real_dt, const input_events& input,
             const std::vector<frame_event>& events = {});
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
  vec2 last_pointer_{};
};

// Reads a recording. False with one line naming the file, the byte offset
// and what is wrong. A last record cut short is not an error: the frames
// before it are kept and `cut` is set.
bool read_recording(const std::string& path, recording& out, std::string& error);

// The same from bytes (tests and the fuzzer).
bool parse_recording(const std::string& bytes, recording& out, std::string& error);

// A recording file's bytes, refused (one line) when it cannot be read or is
// larger than any recording this game makes.
bool read_recording_bytes(const std::string& path, std::string& bytes, std::string& error);

// The format version the bytes declare; 0 when they are no recording or end
// before the version.
std::uint64_t declared_version(const std::string& bytes);

}  // namespace engine
