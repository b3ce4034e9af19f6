// The ranking screen when an online service is set: for the chosen board and
// window, the online top 10, the rows around the player, the on-device rows
// and the player's sends with their states. A service that cannot be reached,
// answers slowly or refuses is one line, and the on-device rows stay. The
// player can delete their online rows and name, after a confirmation.
// Legible on a phone: text of 23 px or more, pressables 85 px tall or more
// (1280x720 canvas).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/services.h"
#include "platform/services/overlay.h"

namespace engine {

// One row of a board as the screen shows it.
struct shown_row {
  std::int64_t rank = 0;  // 0: none shown
  std::string name;
  std::string value;  // as the board writes it ("250", "37.512")
  bool verified = true;
  bool mine = false;  // the player's own row
};

// The boards a player can choose, in the screen's order, and their titles.
struct board_title {
  const char* board;
  const char* title;
};
const std::vector<board_title>& online_board_titles();

class online_board_view : public service_overlay {
 public:
  static constexpr const char* offline_line =
      "Offline: your results will be sent when the ranking service can be reached";
  // A fetch that has not come back in this long is shown as offline.
  static constexpr double slow_after_seconds = 5.0;

  // `online` answers the online calls; `device_rows` gives the rows this
  // device holds for a board, best first.
  online_board_view(ranking_service& online,
                    std::function<std::vector<shown_row>(const std::string&)> device_rows)
      : online_(online), device_rows_(std::move(device_rows)) {}

  void open(const std::string& board);
  void close() { open_ = confirming_ = false; }
  const std::string& board() const { return board_; }
  const std::string& window() const { return window_; }
  bool confirming() const { return confirming_; }
  // The one line shown in place of the online rows, or empty.
  std::string notice() const;

  // service_overlay
  void tick(double real_seconds) override;
  bool active() const override { return open_; }
  void draw(frame_view& view) const override;
  void handle(const input_events& ev) override;

 private:
  void choose(const std::string& board, const std::string& window);
  void step_board(int by);
  void draw_rows(frame_view& view, float x, float y, float w, const std::vector<shown_row>& rows,
                 int most) const;
  void draw_confirm(frame_view& view) const;

  // The rows fetched for what is shown, marked where they are the player's;
  // false while none are to be had.
  bool fetched(std::vector<shown_row>& top, std::vector<shown_row>& around) const;

  ranking_service& online_;
  std::function<std::vector<shown_row>(const std::string&)> device_rows_;
  bool open_ = false;
  bool confirming_ = false;
  std::string board_ = "0";
  std::string window_ = "all";
  double waited_ = 0.0;  // since the fetch of what is shown was asked for
};

}  // namespace engine
