// Runs another program with its standard streams tied to files (the scenario
// runner drives the game this way).
#pragma once

#include <string>
#include <vector>

namespace engine {

struct child_result {
  bool started = false;
  int status = -1;    // exit status when it exited normally
  int signal = 0;     // the signal that ended it, 0 when none
  std::string error;  // why it could not be started
};

// Runs argv[0] with argv in folder `cwd` (empty: this one), standard input
// from `in`, output to `out` and `err` (files, created or truncated), and
// waits for it.
child_result run_child(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::string& in, const std::string& out, const std::string& err);

}  // namespace engine
