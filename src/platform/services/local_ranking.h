// An on-device ranking board: every score sent is kept with its date and the
// player's name in
// ranking.db in the data folder (board 0 keeps them all), and sending opens
// a board view of the top ten, best (highest) first, the newest marked.
// The file is the store's (its rules are in ranking_store.h): a score that
// cannot be written yet is listed, and sent again as time passes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/online/online_ranking.h"
#include "platform/runtime/services.h"
#include "platform/services/name_entry.h"
#include "platform/services/online_board_view.h"
#include "platform/services/overlay.h"
#include "platform/store/ranking_store.h"

namespace engine {

using ranking_entry = ranking_row;

class local_ranking : public ranking_service, public service_overlay {
 public:
  // An empty data_dir keeps the board in memory. With show_board false
  // (headless) nothing is put on screen. With open_when_used the board's file
  // is opened at its first use rather than here (the browser's start does not
  // wait for it).
  local_ranking(const std::string& data_dir, std::function<void(const std::string&)> log,
                bool show_board, bool open_when_used = false);
  ~local_ranking() override;
  // Opens the board's file now if it waits for its first use.
  void open_board() const { scores(); }
  local_ranking(const local_ranking&) = delete;
  local_ranking& operator=(const local_ranking&) = delete;

  void submit_and_show(int board, std::int64_t score) override;
  // The name that stands on the player's rows: "Player" until one is chosen.
  std::string player_name() const override;
  bool player_named() const override { return !scores().player_name().empty(); }
  // Opens the name dialog over whatever is up (on screen only); the name
  // chosen stands on every row of the board.
  void change_player_name() override;

  // Online: every send also goes to the service's board through the outbox
  // (board 0 with the recording `board0_run` gives, the run that set "Time"),
  // and the service's boards can be fetched.
  void go_online(std::unique_ptr<online_ranking> online, std::function<run_claim_out()> board0_run);
  online_ranking* online_client() const { return online_.get(); }

  bool online() const override { return online_ != nullptr; }
  std::vector<online_send> online_sends() const override;
  void fetch_online(const std::string& board, const std::string& window) override;
  bool online_board(const std::string& board, const std::string& window,
                    online_rows& out) const override;
  bool online_unreachable() const override { return online_ && online_->offline(); }
  void delete_online_data() override;
  std::string delete_state() const override { return delete_state_; }

  // The address setting as it stands, and how a new one is kept (false with
  // why when it cannot be).
  void address_setting(std::string address,
                       std::function<bool(const std::string&, std::string&)> keep);
  std::string online_address() const override { return address_; }
  void change_online_address() override;

  // Every score sent in this process, oldest first (the console's `ranking`).
  const std::vector<ranking_entry>& sent() const { return sent_; }
  // The best `n` of a board, best first: the file's rows and this session's.
  std::vector<ranking_entry> top(int board, int n) const;
  // "saving", or "memory: REASON" when scores reach no disk.
  std::string state() const { return scores().state(); }
  // With a service set: opens the online ranking screen on `board` (on
  // screen only; headless it still fetches the board).
  void show_online_board(const std::string& board) override;
  const online_board_view& online_screen() const { return boards_; }

  // service_overlay
  void tick(double real_seconds) override;
  bool active() const override { return showing_ || naming_ || boards_.active(); }
  void draw(frame_view& view) const override;
  void handle(const input_events& ev) override;

 private:
  void name_chosen(const std::string& name);
  void draw_naming(frame_view& view) const;
  std::vector<shown_row> device_rows(const std::string& board) const;

  std::function<void(const std::string&)> log_;
  bool show_board_;
  ranking_store& scores() const;  // opened on first use when asked to wait

  std::string data_dir_;
  mutable std::unique_ptr<ranking_store> scores_;
  double since_retry_ = 0;
  std::vector<ranking_entry> sent_;
  bool showing_ = false;
  int shown_board_ = 0;
  std::int64_t newest_ = 0;
  std::vector<ranking_entry> rows_;
  bool naming_ = false;  // the name dialog is up
  name_entry typed_{max_name_bytes};
  name_entry typed_address_{256};
  name_entry& entry() { return addressing_ ? typed_address_ : typed_; }
  const name_entry& entry() const { return addressing_ ? typed_address_ : typed_; }
  std::unique_ptr<online_ranking> online_;
  std::function<run_claim_out()> board0_run_;
  std::string delete_state_;
  std::string address_;
  std::function<bool(const std::string&, std::string&)> keep_address_;
  bool addressing_ = false;  // the dialog types the address, not the name
  std::string address_problem_;
  online_board_view boards_{*this, [this](const std::string& b) { return device_rows(b); }};
};

}  // namespace engine
