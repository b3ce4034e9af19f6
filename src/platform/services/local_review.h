// A local stand-in for the app store's in-app review: every call is recorded
// (the console's `review calls`), and operations complete only in deliver(),
// which the frame loop calls at the start of each frame.
//
// Headless an operation stays pending until the console completes it.
// Simulated (the window), a request completes after a short delay and a
// launch waits for the game's next natural break (back at the title after a
// run), then shows a small rating dialog that completes when the player
// answers (Escape is "Not now"), or completes at once without a dialog when
// the quota says no, as the platforms' flows do. Choosing a rating opens the
// game's store page, as a platform's dialog hands the rating to its store.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/services.h"
#include "platform/services/overlay.h"
#include "platform/services/review_quota.h"

namespace engine {

// The review service's error codes, passed to the game by name.
enum class review_error { no_manager, invalid_request, internal_error };
const char* review_error_name(review_error e);  // "INVALID_REQUEST" ...

struct review_options {
  bool simulate = false;
  double request_delay = 0.5;  // real seconds
  bool fail_request = false;   // failure injection
  bool fail_launch = false;
  std::string memory_path;            // where the quota is kept; empty: this process only
  std::function<std::int64_t()> now;  // seconds since 1970; the system clock when empty
  // A rating given in the dialog goes where a desktop or a browser takes one:
  // the game's page in the software centre, or the project's page.
  std::function<void()> open_store_page;
};

class local_review : public review_service, public service_overlay {
 public:
  explicit local_review(review_options options = {});

  // review_service
  void create_manager() override;
  std::shared_ptr<async_op> request_flow() override;
  std::shared_ptr<async_op> launch_flow(const std::string& info) override;
  void natural_break() override;

  // Calls since the last take_calls: "create", "request", "launch".
  std::vector<std::string> take_calls();
  // The console: completes the oldest pending request (or launch) at the next
  // deliver, with `code` as its error (empty: no error). False when none is pending.
  bool complete_request(const std::string& code);
  bool complete_launch(const std::string& code);
  void deliver();

  // service_overlay
  void tick(double real_seconds) override { clock_ += real_seconds; }
  bool active() const override { return dialog_ != nullptr; }
  void draw(frame_view& view) const override;
  void handle(const input_events& ev) override;

  const review_quota& quota() const { return quota_; }

 private:
  struct waiting {
    std::shared_ptr<async_op> op;
    bool launch = false;
    bool scheduled = false;  // a completion is on its way
    std::string error;
    double due = 0.0;
  };
  bool complete(bool launch, const std::string& code);
  void schedule(waiting& w, std::string error, double delay);
  void offer(waiting& w);  // the dialog, or the flow's end without one

  review_options options_;
  std::vector<std::string> calls_;
  std::deque<waiting> waiting_;
  double clock_ = 0.0;
  bool manager_ = false;
  std::shared_ptr<async_op> dialog_;  // the launch the rating dialog answers
  std::shared_ptr<async_op> held_;    // a launch waiting for a natural break
  review_quota quota_;
};

}  // namespace engine
