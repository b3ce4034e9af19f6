// The outbox of online sends, outbox.db in the data folder, opened and set
// aside by the same rules as the other store files. A send is written here
// before it goes out, so a crash or a kill loses none; its body (with its
// nonce) is kept as first written, so a resend is the same request and the
// service never makes a second row of it. The player's online identity (the
// id the service chose, the name it was registered with) is kept here too;
// the secret key is in a file of its own (identity.key).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class data_folder;

// waiting: not yet answered (sent or not); sent: taken by the service;
// checking: the service is replaying it; the last three are final.
enum class send_state { waiting, sent, checking, verified, rejected, unverified };
const char* send_state_text(send_state s);  // "waiting", "sent", ...
std::optional<send_state> send_state_of(const std::string& text);
inline bool is_final(send_state s) { return s >= send_state::verified; }

struct outbox_record {
  std::int64_t id = 0;  // its row, oldest lowest
  std::string board;    // a board name of platform/base/boards.h
  std::string value;    // as sent: "250", "37.512"
  std::string body;     // the request body exactly as it goes out (nonce and time inside)
  std::string run_id;   // the service's id for it, once it answered
  send_state state = send_state::waiting;
  std::string reason;     // why it was refused or rejected ("" when none)
  std::int64_t made = 0;  // Unix seconds it was written
  int attempts = 0;       // how often it went out
};

struct online_player {
  std::string id;    // the service's player id; empty until registered
  std::string name;  // the name it was registered (or last renamed) with
};

class outbox_store {
 public:
  virtual ~outbox_store() = default;
  // Keeps a new send and returns its id. One that cannot be written yet is
  // kept in memory and written again at every later change.
  virtual std::int64_t add(outbox_record r) = 0;
  // Keeps what changed of a send (state, reason, run id, attempts, body).
  virtual bool update(const outbox_record& r) = 0;
  // Every send, oldest first.
  virtual std::vector<outbox_record> all() const = 0;
  virtual online_player player() const = 0;
  virtual bool set_player(const online_player& p) = 0;
  // Forgets every send and the player (after the online data was deleted).
  virtual bool clear() = 0;
  // The "Online ranking" setting: the service's address, "" for off;
  // nullopt while the player never set it (the build's default holds).
  virtual std::optional<std::string> address() const = 0;
  virtual bool set_address(const std::string& url) = 0;
  // "saving", or "memory: REASON".
  virtual std::string state() const = 0;
};

std::unique_ptr<outbox_store> make_memory_outbox_store();
std::unique_ptr<outbox_store> open_outbox_store(const std::shared_ptr<data_folder>& folder,
                                                const std::function<void(const std::string&)>& log);

}  // namespace engine
