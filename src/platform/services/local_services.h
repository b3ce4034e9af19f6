// The three local services together, as the app and the console hold them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/local_ads.h"
#include "platform/services/local_ranking.h"
#include "platform/services/local_review.h"

namespace engine {

struct local_services_options {
  bool simulate = false;         // the window: services answer by themselves and draw
  std::string data_dir;          // for ranking.db; empty keeps the board in memory
  bool board_when_used = false;  // ranking.db opened at its first use, not at start
  ads_options ads;
  review_options review;
};

class local_services {
 public:
  local_services(const local_services_options& options,
                 std::function<void(const std::string&)> log);

  engine::services interfaces() { return {&ads, &review, &ranking}; }
  // Start of a frame: queued notifications reach the game.
  void deliver();
  // Real time for delays and countdowns.
  void tick(double real_seconds);
  // The overlay on top, if any is up (it takes the pointer).
  service_overlay* active_overlay();
  void draw(frame_view& view) const;

  local_ads ads;
  local_review review;
  local_ranking ranking;
};

}  // namespace engine
