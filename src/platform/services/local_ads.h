// A simulated rewarded-video network standing in for the real one. Every
// call the game makes is recorded (the console's `ads calls`). Notifications
// are queued and handed to the listeners only by deliver(), which the frame
// loop calls at the start of each frame.
//
// Headless it answers nothing by itself: the console queues notifications.
// Simulated (the window), initialisation and loading complete after short
// delays, a load fills with the configured fill rate, and a show puts up a
// full-screen advert with a countdown, Skip and, once it ends, Close.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/runtime/services.h"
#include "platform/services/overlay.h"

namespace engine {

// The advertising service's error codes, passed to the game by name.
enum class ads_error {
  invalid_argument,
  not_initialized,
  no_fill,
  not_ready,
  already_showing,
  internal_error
};
const char* ads_error_name(ads_error e);  // "NO_FILL", "NOT_READY" ...

struct ads_event {
  enum class kind {
    initialized,
    init_failed,
    loaded,
    load_failed,
    show_start,
    show_click,
    show_complete,
    show_failed
  };
  kind what = kind::initialized;
  std::string unit;
  std::string code;
  std::string message;
  show_completion state = show_completion::completed;
};

struct ads_options {
  bool simulate = false;    // answer by itself (the window); false: only queued events
  double init_delay = 0.5;  // real seconds
  double load_delay = 1.0;
  double countdown = 5.0;  // seconds before Close replaces Skip
  double fill_rate = 1.0;  // chance that a load finds an advert, 0..1
  bool fail_init = false;  // failure injection
  bool fail_show = false;
  std::uint64_t seed = 1;  // the fill draws; apart from the game's random source
};

class local_ads : public ads_service, public service_overlay {
 public:
  explicit local_ads(ads_options options = {}, std::function<void(const std::string&)> log = {});

  // ads_service
  void initialize(const std::string& game_id, bool test_mode, ads_listener* listener) override;
  void initialize(const std::string& game_id) override;
  void load(const std::string& unit, ads_listener* listener) override;
  void show(const std::string& unit, ads_listener* listener) override;
  void show(const std::string& unit) override;
  void forget(ads_listener* listener) override;
  void watch(ads_listener* watcher) override;

  // Calls since the last take_calls: "initialize ID test=false", "load UNIT", ...
  std::vector<std::string> take_calls();
  // A notification for every listener that has called in and not gone away.
  void queue(const ads_event& e);
  // Hands queued notifications to their listeners; the frame loop calls it.
  void deliver();

  // service_overlay
  void tick(double real_seconds) override;
  bool active() const override { return showing_; }
  void draw(frame_view& view) const override;
  void handle(const input_events& ev) override;

 private:
  struct pending {
    ads_event event;
    ads_listener* target = nullptr;  // null with broadcast: every live listener
    bool broadcast = false;
    double due = 0.0;  // simulated events wait until then
  };
  void listen(ads_listener* l);
  void start_show(const std::string& unit, ads_listener* listener);
  void later(ads_event e, ads_listener* target, double delay);
  void fail(ads_event::kind k, const std::string& unit, ads_error code, const std::string& message,
            ads_listener* target);
  void finish_show(show_completion state);
  static void tell(ads_listener& l, const ads_event& e);

  ads_options options_;
  std::function<void(const std::string&)> log_;
  std::vector<std::string> calls_;
  std::vector<ads_listener*> listeners_;  // in the order they first called
  std::vector<ads_listener*> watchers_;   // told everything, having called nothing
  std::deque<pending> queue_;
  double clock_ = 0.0;
  bool initialized_ = false;
  bool initializing_ = false;
  std::set<std::string> loaded_;
  std::mt19937_64 fill_;
  // The advert on screen.
  bool showing_ = false;
  std::string show_unit_;
  ads_listener* show_listener_ = nullptr;
  double show_left_ = 0.0;
};

}  // namespace engine
