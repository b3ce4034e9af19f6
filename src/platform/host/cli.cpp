/*
 * Turns the argument list into a cli_options value and settles the seed a run starts from.
 * parse_command_line works in two stages: a loop reads the options one at a time, then a row of
 * checks refuses combinations that cannot work together. Because those checks wait until the loop
 * is done, the order of the options on the command line does not matter to them. settle_seed comes
 * after parsing, since it decides from the parsed flags whether to draw a new seed through
 * entropy_seed.
 */
#include "platform/host/cli.h"

#include <random>

#include "platform/base/boards.h"
#include "platform/console/words.h"
#include "platform/online/wire.h"

namespace engine {

std::string usage_text() {
  return "usage: aliftaxi [options]\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n"
         "  --data-dir DIR     keep saved progress, rankings and the log in DIR\n"
         "  --seed N           seed the random source (default: a new seed each launch;\n"
         "                     1 with --console)\n"
         "  --scene NAME       start in scene NAME (default boot)\n"
         "  --console          run headless, driven by commands on standard input\n"
         "  --strict           with --console: the first error ends the run with status 1\n"
         "  --render           with --console: draw frames offscreen so screenshot works\n"
         "  --check            check every scene and template, print each error, then exit\n"
         "  --fullscreen       full screen for this run, whatever the settings say\n"
         "  --mute             no music or effects for this run, whatever the settings say\n"
         "  --fps              show the frame time on screen for this run\n"
         "  --verbose          in the window: also print the debug log and frame times\n"
         "  --record FILE      record this session (its start and every frame's input) into FILE\n"
         "  --replay FILE      play a recorded session back, in the window or with --console\n"
         "  --speed N          with --replay in the window: play N times as fast\n"
         "  --until SECONDS    with --replay: stop SECONDS into the recording\n"
         "  --verify FILE      replay a recorded run headless and print its version, state, value "
         "and times\n"
         "  --board BOARD      with --verify: the ranking board whose value the run reached\n"
         "  --ranking-url URL  send to the online ranking service at URL for this run (none: stay "
         "offline)\n";
}

// Stops at the first problem and returns its message; a repeated option that takes a value simply
// overwrites the earlier one.
cli_parse parse_command_line(const std::vector<std::string>& args) {
  cli_parse r;
  cli_options& o = r.options;
  // Returns a copy of r, so a failed parse still carries the options read up to that point;
  // callers must look at ok first.
  auto fail = [&r](std::string why) {
    r.ok = false;
    r.error = std::move(why);
    return r;
  };
  struct flag {
    const char* name;
    bool cli_options::*member;
  };
  // Options without a value. Each row ties a name to the bool it sets through a member pointer, so
  // a new switch needs only a row here and its field.
  static const flag flags[] = {
      {"--help", &cli_options::help},
      {"--version", &cli_options::version},
      {"--console", &cli_options::console},
      {"--strict", &cli_options::strict},
      {"--render", &cli_options::render},
      {"--check", &cli_options::check},
      {"--fullscreen", &cli_options::fullscreen},
      {"--mute", &cli_options::mute},
      {"--fps", &cli_options::fps},
      {"--verbose", &cli_options::verbose},
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::string val;
    bool inline_value = false;
    // Splits at the first '=', so the value may hold more of them: "--scene=a=b" gives the name
    // --scene and the value "a=b". Arguments without a leading "--" are left whole.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      val = name.substr(eq + 1);
      name = name.substr(0, eq);
      inline_value = true;
    }
    bool matched = false;
    for (const flag& f : flags)
      if (name == f.name) {
        if (inline_value) return fail("option " + name + " takes no value");
        o.*f.member = true;
        matched = true;
      }
    if (matched) continue;
    if (name == "--data-dir" || name == "--seed" || name == "--scene" || name == "--record" ||
        name == "--replay" || name == "--speed" || name == "--until" || name == "--verify" ||
        name == "--board" || name == "--ranking-url") {
      if (!inline_value) {
        // The next argument is taken as the value whatever it looks like: "--scene --mute" asks
        // for a scene named "--mute" and mutes nothing.
        if (i + 1 >= args.size()) return fail("option " + name + " needs a value");
        val = args[++i];
      }
      // An empty value is refused because the checks below read an empty record, replay, verify or
      // board as "not given".
      if (val.empty()) return fail("option " + name + " needs a non-empty value");
      if (name == "--data-dir") {
        o.data_dir = val;
      } else if (name == "--seed") {
        auto n = parse_uint64(val);
        if (!n)
          return fail("option --seed needs a whole number from 0 to 18446744073709551615, got \"" +
                      val + "\"");
        o.seed = *n;
        o.seed_given = true;
      } else if (name == "--ranking-url") {
        std::string why;
        if (val != "none" && !wire::valid_service_url(val, why))
          return fail("option --ranking-url needs an http:// or https:// address or none: " + why);
        // "none" is stored as an empty address with ranking_url_given set, which keeps it apart
        // from an option that was left out.
        o.ranking_url = val == "none" ? "" : val;
        o.ranking_url_given = true;
      } else if (name == "--record") {
        o.record = val;
      } else if (name == "--replay") {
        o.replay = val;
      } else if (name == "--verify") {
        o.verify = val;
      } else if (name == "--board") {
        o.board = val;
      } else if (name == "--speed" || name == "--until") {
        auto n = parse_double(val);
        const bool speed = name == "--speed";
        // Zero is refused for --speed but accepted for --until, where only a negative value, the
        // default, means playing to the end.
        if (!n || (speed ? *n <= 0.0 : *n < 0.0))
          return fail("option " + name + " needs a " +
                      (speed ? "number above 0" : "number of seconds from 0") + ", got \"" + val +
                      "\"");
        (speed ? o.speed : o.until) = *n;
      } else {
        o.scene = val;
        o.scene_given = true;
      }
      continue;
    }
    if (name.rfind("-", 0) == 0) return fail("unknown option " + name);
    return fail("unexpected argument \"" + args[i] + "\"");
  }
  // Each of --verify and --board requires the other, and the board must be one that find_board
  // knows.
  if (!o.verify.empty() || !o.board.empty()) {
    if (o.verify.empty()) return fail("option --board needs --verify");
    if (o.board.empty()) return fail("option --verify needs --board");
    if (!find_board(o.board)) return fail("no ranking board named \"" + o.board + "\"");
    // speed and until have no "given" flag, so their defaults, 1.0 and -1.0, stand for absent here
    // and below.
    if (o.console || o.check || o.render || o.strict || !o.record.empty() || !o.replay.empty() ||
        o.seed_given || o.scene_given || o.speed != 1.0 || o.until >= 0.0 || o.fullscreen || o.fps)
      return fail("option --verify takes only --board and --data-dir");
  }
  if ((o.strict || o.render) && !o.console)
    return fail(std::string("option ") + (o.strict ? "--strict" : "--render") + " needs --console");
  if (o.check && o.console) return fail("options --check and --console do not go together");
  const bool timed = o.speed != 1.0 || o.until >= 0.0;
  if (timed && o.replay.empty())
    return fail(std::string("option ") + (o.speed != 1.0 ? "--speed" : "--until") +
                " needs --replay");
  if (!o.record.empty() && !o.replay.empty())
    return fail("options --record and --replay do not go together");
  if (!o.record.empty() && (o.console || o.check))
    return fail(std::string("option --record needs the window (not --") +
                (o.console ? "console" : "check") + ")");
  if (!o.replay.empty() && o.ranking_url_given)
    return fail("option --ranking-url does not go with --replay (a replay sends nothing)");
  // A recording carries its own seed and first scene, so setting either beside it would contradict
  // what is played back. When several of these are given, the message names --check first, then
  // the seed.
  if (!o.replay.empty() && (o.seed_given || o.scene_given || o.check))
    return fail(std::string("option --replay takes ") +
                (o.check        ? "no --check"
                 : o.seed_given ? "its seed"
                                : "its first scene") +
                " from the recording");
  return r;
}

// Joins two draws into 64 bits: the first is shifted into the upper half and the second fills the
// lower half, which the shift left zero.
std::uint64_t entropy_seed() {
  std::random_device entropy;
  return (std::uint64_t{entropy()} << 32) ^ entropy();
}

// Leaves the seed alone where a run has to be repeatable or gets its seed elsewhere. So --console
// without --seed keeps the default of 1, while a plain window run gets a fresh one.
void settle_seed(cli_options& o) {
  if (o.seed_given || o.console || o.check || !o.replay.empty()) return;
  o.seed = entropy_seed();
}

}  // namespace engine
