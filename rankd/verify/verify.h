// Replays a submitted run with the game's own program and says whether its
// claim holds. One blocking call a run; each call runs one child process, the
// game's `--verify`, in a sandbox (no network, an empty private folder, CPU,
// memory and wall-time limits) over the gunzipped recording.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace rankd {

// What a submission claims about its run, as sent.
struct run_claim {
  std::string board;  // "0", "shooter", "practice", a district
  std::string value;  // the value as sent ("1234", "41.250")
  double game_seconds = 0.0;
  std::string version;       // the game's version string
  std::string state;         // 16 hex digits
  std::string recording_gz;  // the gzip-compressed recording file's bytes
};

enum class verdict_status { verified, rejected, unverified };

// reason: for rejected one of "value-mismatch", "state-mismatch",
// "slowed-clock", "bad-recording" (also: the replay ran over its limits),
// "no-new-best"; for unverified "unsupported-version" (a version this
// build cannot replay) or "verifier-failed" (the verifier itself could not
// run: the service's fault, not the run's); empty when verified.
struct verdict {
  verdict_status status = verdict_status::unverified;
  std::string reason;
};

const char* status_name(verdict_status s);  // "verified", "rejected", "unverified"

struct verify_settings {
  std::string game_binary;   // the game program that replays (its --verify)
  std::string game_version;  // the version string that program reports
  std::string
      assets_dir;  // its assets; empty: found as the game finds them (beside it, ALIFTAXI_ASSETS)
  std::string work_dir;  // where each run's private folder is made (default: $TMPDIR or /tmp)
  std::chrono::milliseconds wall_timeout{30000};    // the child is killed after this
  std::uint32_t cpu_seconds = 30;                   // RLIMIT_CPU
  std::uint64_t memory_bytes = 1ull << 30;          // RLIMIT_AS
  std::uint64_t max_recording_bytes = 64ull << 20;  // gunzipped size bound
  bool sandbox = true;  // bubblewrap (or namespaces) around the child; off only for tests
  std::function<void(const std::string&)> log;  // one line an event; empty: standard error
};

// The sandbox verify_run puts the child in, found once at first use:
// "bubblewrap", "namespaces" (unshared user, network, mount, IPC and UTS
// namespaces with rlimits) or "rlimits" (limits only), or "off".
std::string sandbox_in_use(const verify_settings& settings);

// Blocking: gunzips, replays in a sandbox, compares. Never throws.
verdict verify_run(const verify_settings& settings, const run_claim& claim);

}  // namespace rankd
