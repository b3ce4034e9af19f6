// One child process in a sandbox, its output read back with a wall-time
// limit. The sandbox is Debian's bubblewrap where it works (no network, no
// view of the file system beyond what is bound in), else unshared
// namespaces, else limits alone; which is found once and kept.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace rankd {

enum class sandbox_kind { off, rlimits, namespaces, bubblewrap };
const char* sandbox_name(sandbox_kind k);

// The strongest kind that works here (asked once per process).
sandbox_kind best_sandbox();

struct sandbox_job {
  sandbox_kind kind = sandbox_kind::bubblewrap;
  std::vector<std::string> argv;       // the program (absolute path) and its arguments
  std::vector<std::string> env;        // its whole environment ("NAME=value")
  std::vector<std::string> read_only;  // paths it may read (files or folders), at the same path
  std::string folder;                  // its own folder, writable, its working folder
  std::chrono::milliseconds wall_timeout{30000};
  std::uint32_t cpu_seconds = 30;
  std::uint64_t memory_bytes = 0;    // 0: no address-space limit
  std::size_t max_output = 1 << 16;  // of each stream; more is dropped
};

struct sandbox_result {
  bool started = false;
  int exit_code = -1;      // when it exited
  int signal = 0;          // the signal that ended it
  bool timed_out = false;  // killed at the wall-time limit
  std::string out, err;
  std::string error;  // why it could not be started
};

sandbox_result run_sandboxed(const sandbox_job& job);

}  // namespace rankd
