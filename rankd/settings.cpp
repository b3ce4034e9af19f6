/*
 * Turns the command line and an optional config file into one settings value, driven by a single
 * table of rows that also supplies the help text. The arguments are first paired with their rows,
 * then the file is applied, then the pairs, so that a later assignment replaces an earlier one. A
 * row's function both checks and stores its value; it answers the tail of an error sentence, to
 * which the caller adds the option or the file line. The first error ends the parse and may leave
 * the result partly filled.
 */
#include "settings.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

namespace rankd {
namespace {

// from_chars skips no blanks and takes no plus sign, and the end check refuses trailing text, so
// "80x" and " 80" both fail, as does a number too big for int. `out` changes only on success.
bool parse_int(const std::string& s, int lo, int hi, int& out) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parse_number(const std::string& s, double& out) {
  if (s.empty()) return false;
  std::istringstream in(s);
  double v = 0;
  in >> v;
  // The stream must have run to its end: "1.5" does, while "1.5x" stops at the x and is refused.
  if (!in || !in.eof() || !std::isfinite(v) || v < 0) return false;
  out = v;
  return true;
}

// Empty parts are dropped, so "a,,b" and "a,b," both give a and b; blanks around a part are kept.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) {
    if (!part.empty()) out.push_back(part);
  }
  return out;
}

std::string trim(const std::string& s) {
  // The \r is there for files with CRLF line ends, as getline removes only the \n.
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// One row per setting: its name (the option without "--", the config key),
// what its value looks like, its help line and how it is applied. `apply`
// answers an empty string or what is wrong with the value.
struct option_row {
  const char* name;
  const char* arg;  // nullptr: a flag
  const char* help;
  std::function<std::string(settings&, const std::string&)> apply;
};

// On failure `out` keeps its value, and the text is worded to follow the setting's name.
std::string want_int(const std::string& v, int lo, int hi, int& out) {
  if (parse_int(v, lo, hi, out)) return "";
  return "wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

std::string want_number(const std::string& v, double& out) {
  return parse_number(v, out) ? "" : "wants a number of 0 or more";
}

// The rows are built on the first call and stay put until the process exits, so the pointers
// find_option hands out remain good.
const std::vector<option_row>& options() {
  static const std::vector<option_row> rows = {
      {"listen", "ADDR", "address to listen on (default 127.0.0.1)",
       [](settings& s, const std::string& v) {
         s.listen = v;
         return v.empty() ? "wants an address" : "";
       }},
      {"port", "N", "port to listen on (default 8787)",
       [](settings& s, const std::string& v) { return want_int(v, 1, 65535, s.port); }},
      {"redis", "HOST:PORT",
       "the Redis primary when no sentinels are given (default 127.0.0.1:6379)",
       [](settings& s, const std::string& v) {
         return parse_endpoint(v, s.redis) ? "" : "wants HOST:PORT";
       }},
      {"sentinels", "H:P,H:P,...", "Redis Sentinels to ask for the primary (instead of --redis)",
       [](settings& s, const std::string& v) -> std::string {
         // Starts over instead of appending, so that sentinels on the command line replace the
         // file's list and a repeated option replaces the earlier one.
         s.sentinels.clear();
         for (const auto& part : split(v, ',')) {
           endpoint e;
           if (!parse_endpoint(part, e))
             return "wants HOST:PORT,HOST:PORT,...; '" + part + "' is not one";
           s.sentinels.push_back(e);
         }
         return s.sentinels.empty() ? "wants at least one HOST:PORT" : "";
       }},
      {"master-name", "NAME", "the name the sentinels know the primary by (default aliftaxi)",
       [](settings& s, const std::string& v) {
         s.master_name = v;
         return v.empty() ? "wants a name" : "";
       }},
      {"wait-replicas", "N",
       "replicas that must hold a submission before it is acknowledged (default 1 with sentinels, "
       "else 0: the primary's fsync)",
       [](settings& s, const std::string& v) { return want_int(v, 0, 16, s.wait_replicas); }},
      {"wait-timeout-ms", "MS", "how long to wait for those replicas (default 1000)",
       [](settings& s, const std::string& v) { return want_int(v, 1, 60000, s.wait_timeout_ms); }},
      {"store-senders", "N",
       "connections that send submissions to the store in batches, each batch under one WAIT "
       "(default 2)",
       [](settings& s, const std::string& v) { return want_int(v, 1, 64, s.store_senders); }},
      {"http-threads", "N", "threads answering requests, one open connection each (default 64)",
       [](settings& s, const std::string& v) { return want_int(v, 1, 1024, s.http_threads); }},
      {"workers", "N",
       "verification threads, one replay each (default 2; 0: this copy verifies nothing)",
       [](settings& s, const std::string& v) { return want_int(v, 0, 256, s.workers); }},
      {"player-rate", "R",
       "writes a second each player may make, on average (default 1; 0: no limit)",
       [](settings& s, const std::string& v) { return want_number(v, s.player_rate); }},
      {"player-burst", "N", "writes a player may make at once (default 20)",
       [](settings& s, const std::string& v) { return want_number(v, s.player_burst); }},
      {"address-rate", "R",
       "writes a second from one address, on average (default 20; 0: no limit)",
       [](settings& s, const std::string& v) { return want_number(v, s.address_rate); }},
      {"address-burst", "N", "writes one address may make at once (default 200)",
       [](settings& s, const std::string& v) { return want_number(v, s.address_burst); }},
      {"game", "PATH",
       "the game program that replays runs (its --verify); none: every run stays unverified",
       [](settings& s, const std::string& v) {
         s.game = v;
         return "";
       }},
      {"game-version", "V",
       "the game version that program replays (default: what its --version says)",
       [](settings& s, const std::string& v) {
         s.game_version = v;
         return "";
       }},
      {"assets", "DIR", "the game's assets for its replays (default: found as the game finds them)",
       [](settings& s, const std::string& v) {
         s.assets = v;
         return "";
       }},
      {"verify-timeout", "S", "wall seconds a replay may take before it is stopped (default 30)",
       [](settings& s, const std::string& v) { return want_int(v, 1, 3600, s.verify_timeout_s); }},
      {"verify-memory-mb", "MB", "memory a replay may use (default 1024)",
       [](settings& s, const std::string& v) {
         return want_int(v, 16, 65536, s.verify_memory_mb);
       }},
      {"sandbox", "on|off", "run replays in a sandbox (default on)",
       [](settings& s, const std::string& v) -> std::string {
         if (v == "on")
           s.sandbox = true;
         else if (v == "off")
           s.sandbox = false;
         else
           return "wants on or off";
         return "";
       }},
      {"reclaim-after", "S",
       "seconds after which a run another copy took but did not settle is taken over (default 60)",
       [](settings& s, const std::string& v) { return want_int(v, 1, 86400, s.reclaim_after_s); }},
      {"read-cache-ms", "MS",
       "board reads are kept this long before Redis is asked again (default 250; 0: never kept)",
       [](settings& s, const std::string& v) { return want_int(v, 0, 60000, s.read_cache_ms); }},
      {"cors-origins", "O,O,...",
       "browser origins allowed to call (e.g. https://play.example.org); none by default",
       [](settings& s, const std::string& v) {
         s.cors_origins = split(v, ',');
         return "";
       }},
      {"config", "FILE", "read settings from FILE (key = value lines, the names above)",
       [](settings& s, const std::string& v) {
         s.config = v;
         return "";
       }},
  };
  return rows;
}

// Takes the name without its dashes, the form the config file uses too.
const option_row* find_option(const std::string& name) {
  for (const auto& row : options()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Reads `key = value` lines; answers an error line or "".
std::string apply_file(settings& s, const std::string& path) {
  std::ifstream in(path);
  if (!in) return "rankd: cannot read the config file " + path;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Blank and comment lines are counted as well, so the number matches what an editor shows.
    std::string where = path + ":" + std::to_string(number) + ": ";
    line = trim(line);
    // A # opens a comment only at the start of a line: `port = 80 # web` hands "80 # web" to the
    // row, which refuses it.
    if (line.empty() || line[0] == '#') continue;
    // Splits at the first =, so a value may hold others: `game = /opt/a=b` gives "/opt/a=b".
    auto eq = line.find('=');
    if (eq == std::string::npos) return "rankd: " + where + "wants key = value";
    std::string key = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    const option_row* row = find_option(key);
    // `config` is refused here although the table has it, so a file cannot name another file to
    // read.
    if (row == nullptr || key == "config")
      return "rankd: " + where + "unknown setting '" + key + "'";
    std::string why = row->apply(s, value);
    if (!why.empty()) return "rankd: " + where + key + " " + why;
  }
  return "";
}

}  // namespace

// `out` is assigned only once host and port have both passed, so a refused text leaves the earlier
// endpoint in place.
bool parse_endpoint(const std::string& text, endpoint& out) {
  std::string host;
  std::string port;
  if (!text.empty() && text[0] == '[') {
    auto close = text.find(']');
    // The size test comes before the look at the character after the bracket. "[::1]:6379" has its
    // bracket at 4 and its colon at 5, which gives host "::1" and port "6379".
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
      return false;
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    // Without brackets the last colon divides host from port.
    auto colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  int p = 0;
  if (host.empty() || !parse_int(port, 1, 65535, p)) return false;
  out = {host, p};
  return true;
}

std::string settings_help() {
  std::string out =
      "usage: rankd [options]\n"
      "The Alif Taxi ranking service: the v1 wire over HTTP, boards in Redis, runs\n"
      "replayed by the game before they count.\n\n";
  for (const auto& row : options()) {
    std::string left = std::string("  --") + row.name + (row.arg ? std::string(" ") + row.arg : "");
    // Help texts start at column 28: "  --port N" is 10 characters and gets 18 blanks. A left part
    // of 28 or more keeps its own line and the help goes under it.
    if (left.size() < 28)
      left.resize(28, ' ');
    else
      left += "\n" + std::string(28, ' ');
    out += left + row.help + "\n";
  }
  // Not a row of the table, since it takes no value and parse_settings handles it before looking
  // up names.
  out += "  --help                    this text\n";
  return out;
}

parsed_settings parse_settings(int argc, const char* const* argv) {
  parsed_settings out;
  // Read the command line into pairs first: the config file (if any) is
  // applied before them so that the command line wins.
  std::vector<std::pair<const option_row*, std::string>> given;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Ends the parse at once, so nothing after it is checked and no config file is read; an
    // unknown option before it has already been answered with an error.
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      return out;
    }
    std::string value;
    // Tells `--game=`, which gives an empty value, from `--game`, whose value is the next
    // argument.
    bool inline_value = false;
    if (arg.rfind("--", 0) == 0) {
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inline_value = true;
      }
    }
    // A bare word or a single dash finds no row and is reported as an unknown option.
    const option_row* row = arg.rfind("--", 0) == 0 ? find_option(arg.substr(2)) : nullptr;
    if (row == nullptr) {
      out.error = "rankd: unknown option '" + arg + "' (rankd --help lists them)";
      return out;
    }
    // A value is demanded for whichever row was found, so a switch such as sandbox is written
    // `--sandbox off`.
    if (!inline_value) {
      if (i + 1 >= argc) {
        out.error = "rankd: " + arg + " wants a value (" + row->arg + ")";
        return out;
      }
      // The next argument is taken whatever it looks like, and stepping over it keeps it from
      // being read as an option: `--game --port` sets game to "--port".
      value = argv[++i];
    }
    given.emplace_back(row, value);
  }
  // Only the path is picked out in this pass; with several --config options the last one is read.
  for (const auto& [row, value] : given) {
    if (std::string(row->name) == "config") out.value.config = value;
  }
  // An empty path, as from `--config=`, reads no file.
  if (!out.value.config.empty()) {
    out.error = apply_file(out.value, out.value.config);
    // A bad line in the file ends the parse even if the command line sets the same name properly.
    if (!out.error.empty()) return out;
  }
  // Runs after the file: with `port = 9000` there and `--port 8000` here, the port ends as 8000.
  // The config row is applied again too, which only stores the same path.
  for (const auto& [row, value] : given) {
    std::string why = row->apply(out.value, value);
    if (!why.empty()) {
      // Reads, for example: rankd: --port wants a whole number from 1 to 65535, not '0'.
      out.error = std::string("rankd: --") + row->name + " " + why + ", not '" + value + "'";
      return out;
    }
  }
  return out;
}

}  // namespace rankd
