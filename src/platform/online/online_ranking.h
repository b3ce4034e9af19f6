// The game's side of the online ranking board, on the game thread: the
// outbox's sends go out through a transport, signed by the install's
// identity, retried with backoff and jitter while the service cannot be
// reached (or answers 503/429, honouring Retry-After), polled while the
// service checks them, and kept with their reason when refused for good.
// Board views are fetched on request and kept as last answered. Nothing here
// waits for the network: tick() only starts calls and takes their answers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/online/identity.h"
#include "platform/online/transport.h"
#include "platform/store/outbox_store.h"

namespace engine {

struct online_options {
  std::string url;      // the service, "http://127.0.0.1:8080"; empty: online ranking is off
  std::string version;  // the game's version string, as --version says it
  // Unix seconds (tests move it); the system clock when empty.
  std::function<std::int64_t()> clock;
  // Seconds on a steady clock, for backoff and polls; the system's when empty.
  std::function<double()> monotonic;
  // 0..1 for the backoff's jitter; a random draw when empty.
  std::function<double()> jitter;
  // The name the rows stand under (the board's player name).
  std::function<std::string()> player_name;
};

// A run's new best, as the game hands it over when the run ends.
struct run_claim_out {
  std::string board;         // a board of platform/base/boards.h
  std::string value;         // "250", "37.512"
  double game_seconds = 0;   // game time the recording covers
  std::string state;         // 16 hex digits: the state hash the run ended on
  std::string recording_gz;  // the run's recording, gzip-compressed
};

struct board_row {
  std::int64_t rank = 0;
  std::string name;
  std::string value;  // as the service wrote it (a JSON number)
  std::string at;
  bool verified = false;
};

struct board_view {
  std::vector<board_row> top, around;
};

class online_ranking {
 public:
  online_ranking(online_options options, std::unique_ptr<outbox_store> outbox,
                 std::unique_ptr<ranking_transport> transport,
                 std::unique_ptr<install_identity> identity,
                 std::function<void(const std::string&)> log);
  ~online_ranking();
  online_ranking(const online_ranking&) = delete;
  online_ranking& operator=(const online_ranking&) = delete;

  const std::string& url() const { return options_.url; }

  // Writes the send to the outbox (first: it outlives a kill), then sends it
  // when it can.
  void submit(const run_claim_out& claim);
  // Board 0's send, as the ranking button makes it: the whole part of "Time"
  // with the recording of the run that set it (empty when none is kept).
  void submit_board0(std::int64_t score, const run_claim_out& run);

  // Game thread, once a frame: answers taken, due sends and polls started.
  void tick(double real_seconds);

  // Every send, oldest first.
  std::vector<outbox_record> sends() const;
  // Asks for a board's top 10 and the rows around the player in a window.
  void fetch(const std::string& board, const std::string& window);
  // The rows last fetched for that board and window; null when none came yet.
  const board_view* rows(const std::string& board, const std::string& window) const;
  // The last call found no service (unreachable, a slow or failing answer).
  bool offline() const { return offline_; }

  // The player's new name goes to the service (once registered).
  void rename(const std::string& name);
  // Deletes the player's rows and name on the service, then forgets the
  // identity and the outbox here. `done(ok, reason)` on the game thread.
  void delete_my_data(std::function<void(bool, const std::string&)> done);

  struct impl;

 private:
  online_options options_;
  bool offline_ = false;
  std::unique_ptr<impl> impl_;
};

}  // namespace engine
