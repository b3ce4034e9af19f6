// The outside services the game talks to: rewarded adverts, in-app review and
// a ranking board. Local implementations (services/) stand behind these
// interfaces.
// Every notification reaches the game on the game thread between frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/async_op.h"

namespace engine {

// ---------------------------------------------------------------- adverts
enum class show_completion { completed, skipped, unknown };

class ads_listener {
 public:
  virtual ~ads_listener() = default;
  virtual void on_initialized() = 0;
  virtual void on_init_failed(const std::string& code, const std::string& message) = 0;
  virtual void on_loaded(const std::string& unit) = 0;
  virtual void on_load_failed(const std::string& unit, const std::string& code,
                              const std::string& message) = 0;
  virtual void on_show_start(const std::string& unit) = 0;
  virtual void on_show_click(const std::string& unit) = 0;
  virtual void on_show_complete(const std::string& unit, show_completion state) = 0;
  virtual void on_show_failed(const std::string& unit, const std::string& code,
                              const std::string& message) = 0;
};

class ads_service {
 public:
  virtual ~ads_service() = default;
  virtual void initialize(const std::string& game_id, bool test_mode, ads_listener* listener) = 0;
  virtual void initialize(const std::string& game_id) = 0;  // short form, no listener
  virtual void load(const std::string& unit, ads_listener* listener) = 0;
  virtual void show(const std::string& unit, ads_listener* listener) = 0;
  virtual void show(const std::string& unit) = 0;  // short form, no listener
  // A listener going away; nothing is delivered to it afterwards.
  virtual void forget(ads_listener* listener) = 0;
  // A listener that hears every notification, whoever it is for, without a
  // call of its own (what the game shows beside the advert controller);
  // forget() ends it.
  virtual void watch(ads_listener* /*watcher*/) {}
};

// ----------------------------------------------------------------- review

class review_service {
 public:
  virtual ~review_service() = default;
  virtual void create_manager() = 0;
  virtual std::shared_ptr<async_op> request_flow() = 0;
  virtual std::shared_ptr<async_op> launch_flow(const std::string& info) = 0;
  // The player has come to a natural break (back at the title after a run):
  // where the platform keeps its dialog for such a moment, it may show now.
  virtual void natural_break() {}
};

// ---------------------------------------------------------------- ranking
class ranking_service {
 public:
  virtual ~ranking_service() = default;
  // Records `score` on `board` and shows the board to the player.
  virtual void submit_and_show(int board, std::int64_t score) = 0;
  // The name that stands on the player's rows, and whether the player has
  // chosen one yet (until then it is "Player").
  virtual std::string player_name() const { return "Player"; }
  virtual bool player_named() const { return false; }
  // Lets the player type a new name (where there is a screen to type on).
  virtual void change_player_name() {}

  // The online board, when a service is set (else every call below answers
  // as for none). Boards: "0", "shooter", "practice", a district's scene
  // name; windows: "all", "week", "day".
  struct online_send {
    std::string board, value;
    std::string state;   // "waiting", "sent", "checking", "verified", "rejected", "unverified"
    std::string reason;  // why refused or rejected; "" when none
  };
  struct online_row {
    std::int64_t rank = 0;
    std::string name, value, at;
    bool verified = false;
  };
  struct online_rows {
    std::vector<online_row> top, around;
  };
  virtual bool online() const { return false; }
  // Every send of the outbox, oldest first.
  virtual std::vector<online_send> online_sends() const { return {}; }
  // Asks for the board's top 10 and the rows around the player; the answer
  // comes in a later frame.
  virtual void fetch_online(const std::string& /*board*/, const std::string& /*window*/) {}
  // The rows last fetched; false when none came (offline, or not yet).
  virtual bool online_board(const std::string& /*board*/, const std::string& /*window*/,
                            online_rows& /*out*/) const {
    return false;
  }
  // The last call found no service: the screen says so in one line.
  virtual bool online_unreachable() const { return false; }
  // Deletes the player's online rows and name; `delete_state()` follows it:
  // "" (none asked), "deleting", "deleted", or "failed: REASON".
  virtual void delete_online_data() {}
  virtual std::string delete_state() const { return ""; }
  // Opens the online ranking screen on that board (a service set only).
  virtual void show_online_board(const std::string& /*board*/) {}

  // The "Online ranking" setting: the service's address ("" for off), and a
  // dialog to type another (where there is a screen), kept for the next start.
  virtual std::string online_address() const { return ""; }
  virtual void change_online_address() {}
};

struct services {
  ads_service* ads = nullptr;
  review_service* review = nullptr;
  ranking_service* ranking = nullptr;
};

}  // namespace engine
