// rankd's settings: the command line and a config file of `key = value` lines
// with the same names as the options (the command line wins).
#pragma once

#include <string>
#include <vector>

namespace rankd {

struct endpoint {
  std::string host;
  int port = 0;
};

struct settings {
  std::string listen = "127.0.0.1";
  int port = 8787;
  endpoint redis{"127.0.0.1", 6379};
  std::vector<endpoint> sentinels;  // when given, the primary is asked of them
  std::string master_name = "aliftaxi";
  int wait_replicas = -1;  // -1: 1 with sentinels, 0 (fsync only) without
  int wait_timeout_ms = 1000;
  int store_senders = 2;     // submissions' batches in flight at once
  int http_threads = 64;     // one open connection each (cpp-httplib)
  int workers = 2;           // verification threads
  double player_rate = 1.0;  // tokens a second, per player (0: no limit)
  double player_burst = 20.0;
  double address_rate = 20.0;  // tokens a second, per address (0: no limit)
  double address_burst = 200.0;
  std::string game;          // the game program whose --verify replays runs
  std::string game_version;  // the version it replays (empty: asked of the game)
  std::string assets;        // the game's assets (empty: found as the game finds them)
  int verify_timeout_s = 30;
  int verify_memory_mb = 1024;
  bool sandbox = true;
  int reclaim_after_s = 60;  // a run held this long by a silent copy is taken over
  int read_cache_ms = 250;   // board reads kept this long (0: none)
  std::vector<std::string> cors_origins;
  std::string config;

  int replicas_to_wait() const {
    return wait_replicas >= 0 ? wait_replicas : (sentinels.empty() ? 0 : 1);
  }
};

struct parsed_settings {
  settings value;
  bool help = false;
  std::string error;  // one line naming the option or file line; empty when fine
};

parsed_settings parse_settings(int argc, const char* const* argv);
std::string settings_help();

// "host:port" (an IPv6 host in brackets); false when it is not one.
bool parse_endpoint(const std::string& text, endpoint& out);

}  // namespace rankd
