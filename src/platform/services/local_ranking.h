// An on-device ranking board: every score sent is kept with its date in
// ranking.db in the data folder (board 0 keeps them all), and sending opens
// a board view of the top ten, best (highest) first, the newest marked.
// A failed write is logged and the game goes on; the session's scores are
// still listed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/overlay.h"
#include "platform/services/services.h"

struct sqlite3;

namespace engine {

struct ranking_entry {
  int board = 0;
  std::int64_t score = 0;
  std::string date;  // UTC, "2026-12-23 07:30"
  std::int64_t id = 0;
};

class local_ranking : public ranking_service, public service_overlay {
 public:
  // An empty data_dir keeps the board in memory. With show_board false
  // (headless) nothing is put on screen.
  local_ranking(const std::string& data_dir, std::function<void(const std::string&)> log,
                bool show_board);
  ~local_ranking() override;
  local_ranking(const local_ranking&) = delete;
  local_ranking& operator=(const local_ranking&) = delete;

  void submit_and_show(int board, std::int64_t score) override;

  // Every score sent in this process, oldest first (the console's `ranking`).
  const std::vector<ranking_entry>& sent() const { return sent_; }
  // The best `n` of a board, best first; the database when it can be read.
  std::vector<ranking_entry> top(int board, int n) const;

  // service_overlay
  bool active() const override { return showing_; }
  void draw(frame_view& view) const override;
  void handle(const input_events& ev) override;

 private:
  void say(const std::string& line) const;

  std::function<void(const std::string&)> log_;
  bool show_board_;
  sqlite3* db_ = nullptr;
  std::vector<ranking_entry> sent_;
  bool showing_ = false;
  int shown_board_ = 0;
  std::int64_t newest_ = 0;
  std::vector<ranking_entry> rows_;
};

}  // namespace engine
