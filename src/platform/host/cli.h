// The command line of aliftaxi.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct cli_options {
  bool help = false;
  bool version = false;
  bool console = false;  // headless, driven by the console on standard input
  bool strict = false;   // console: the first error ends the run with status 1
  bool render = false;   // console: draw frames offscreen so screenshot works
  bool check = false;    // validate every scene and template, then exit
  bool fullscreen = false;
  bool mute = false;
  bool fps = false;
  bool verbose =
      false;  // a window run also shows the debug log and the frame summary on standard error
  std::string data_dir;    // empty: the platform's preferences folder
  std::uint64_t seed = 1;  // see settle_seed
  std::string scene = "boot";
  bool scene_given = false;
  bool seed_given = false;
  std::string record;       // record this session's input into this file
  std::string replay;       // play this recording back
  double speed = 1.0;       // --replay in the window: this many times as fast
  double until = -1.0;      // --replay: stop this many seconds in (< 0: at its end)
  std::string verify;       // replay this recording headless and say what the run reached
  std::string board;        // --verify: the ranking board whose value it reports
  std::string ranking_url;  // --ranking-url: the online ranking service for this run ("none": off)
  bool ranking_url_given = false;
};

struct cli_parse {
  bool ok = true;
  std::string error;  // one line naming the option
  cli_options options;
};

// `args` without the program name. Accepts `--opt VALUE` and `--opt=VALUE`.
cli_parse parse_command_line(const std::vector<std::string>& args);
std::string usage_text();

// A new game every launch: a window run without --seed starts from a seed
// drawn from the system's entropy; --seed, the console (1 unless told),
// --check and --replay (the recording's seed) keep theirs.
void settle_seed(cli_options& o);
std::uint64_t entropy_seed();

}  // namespace engine
