/*
 * Plays the part of an in-app review service through operations that the game holds and that
 * finish later. Each request or launch joins waiting_, gets a result and a due time through
 * schedule, and is marked done by deliver once clock_ has reached that time. A simulated launch is
 * first parked in held_, moves to dialog_ at a natural break if the quota allows, and is completed
 * by the player's answer. Without simulation, entries stay unscheduled until complete_request or
 * complete_launch picks them.
 */
#include "platform/services/local_review.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace engine {

namespace {
// What a successful request hands back for the launch.
const std::string review_info = "local-review-flow";
}  // namespace

const char* review_error_name(review_error e) {
  switch (e) {
    case review_error::no_manager:
      return "NO_MANAGER";
    case review_error::invalid_request:
      return "INVALID_REQUEST";
    case review_error::internal_error:
      return "INTERNAL_ERROR";
  }
  return "INTERNAL_ERROR";
}

// quota_ is built from options_, so options_ must stay declared before it. Without simulation the
// quota gets an empty path and nothing is kept beyond this process.
local_review::local_review(review_options options)
    : options_(std::move(options)), quota_(options_.simulate ? options_.memory_path : "") {
  if (!options_.now)
    options_.now = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  if (options_.simulate) quota_.launch();
}

void local_review::create_manager() {
  calls_.push_back("create");
  manager_ = true;
}

// Due times are on clock_, which tick advances: at 10.0 a delay of 0.5 gives 10.5. Even a zero
// delay waits for deliver, so no operation finishes inside the call that started it.
void local_review::schedule(waiting& w, std::string error, double delay) {
  w.scheduled = true;
  w.error = std::move(error);
  w.due = clock_ + delay;
}

std::shared_ptr<async_op> local_review::request_flow() {
  calls_.push_back("request");
  auto op = std::make_shared<async_op>();
  waiting_.push_back({op, false, false, "", 0.0});
  if (options_.simulate) {
    std::string error;
    // A missing manager is reported ahead of the injected failure.
    if (!manager_)
      error = review_error_name(review_error::no_manager);
    else if (options_.fail_request)
      error = review_error_name(review_error::internal_error);
    schedule(waiting_.back(), error, options_.request_delay);
  }
  return op;
}

std::shared_ptr<async_op> local_review::launch_flow(const std::string& info) {
  calls_.push_back("launch");
  auto op = std::make_shared<async_op>();
  waiting_.push_back({op, true, false, "", 0.0});
  if (options_.simulate) {
    // Only the info that a successful request handed out is accepted.
    if (info != review_info)
      schedule(waiting_.back(), review_error_name(review_error::invalid_request), 0.0);
    else if (options_.fail_launch)
      schedule(waiting_.back(), review_error_name(review_error::internal_error), 0.0);
    else if (held_)
      schedule(waiting_.back(), "", 0.0);  // one dialog at a time
    else
      held_ = op;  // not before the player has played: see natural_break
  }
  return op;
}

// offer changes entries but neither adds nor removes any, so the loop over waiting_ stays valid.
void local_review::natural_break() {
  if (!held_) return;
  for (waiting& w : waiting_)
    if (w.op == held_) offer(w);
  held_.reset();
}

void local_review::offer(waiting& w) {
  if (dialog_)
    schedule(w, "", 0.0);  // one dialog at a time
  else if (!quota_.may_show(options_.now()))
    schedule(w, "", 0.0);  // the flow ends without a dialog
  else {
    // The entry is left unscheduled, so that complete can still find it when the answer comes.
    dialog_ = w.op;  // completes when the player answers
    quota_.showed(options_.now());
  }
}

std::vector<std::string> local_review::take_calls() {
  std::vector<std::string> out;
  out.swap(calls_);
  return out;
}

// New entries go to the back, so the first match is the oldest. Skipping scheduled ones lets two
// calls before a deliver complete two operations.
bool local_review::complete(bool launch, const std::string& code) {
  for (waiting& w : waiting_)
    if (w.launch == launch && !w.scheduled) {
      schedule(w, code, 0.0);
      // Completing the launch from the console also takes its dialog down.
      if (w.op == dialog_) dialog_.reset();
      return true;
    }
  return false;
}

bool local_review::complete_request(const std::string& code) { return complete(false, code); }
bool local_review::complete_launch(const std::string& code) { return complete(true, code); }

void local_review::deliver() {
  // Every entry is checked, since due times need not follow queue order: a request due at 10.5
  // does not hold back a later launch due at 10.0.
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    if (it->scheduled && it->due <= clock_) {
      it->op->error = it->error;
      if (!it->launch && it->error.empty()) it->op->info = review_info;
      // Set last, after error and info, so the result is in place by the time the operation reads
      // as done.
      it->op->done = true;
      it = waiting_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {
constexpr screen_rect dialog_box{390, 220, 500, 280};
constexpr float star_size = 64.0f;
// Stars step by 80: star 0 spans x 440 to 504 and star 4 spans 760 to 824, inside a box that ends
// at 890.
screen_rect star(int i) {
  return {dialog_box.x + 50 + i * (star_size + 16), dialog_box.y + 110, star_size, star_size};
}
constexpr screen_rect not_now{dialog_box.x + 150, dialog_box.y + 200, 200, 56};
}  // namespace

void local_review::draw(frame_view& view) const {
  if (!dialog_) return;
  overlay_draw::panel(view, {0, 0, canvas_width, canvas_height}, {0, 0, 0, 0.5f}, 0.0f);
  overlay_draw::panel(view, dialog_box, {0.95f, 0.95f, 0.97f, 1.0f});
  overlay_draw::text(view, {dialog_box.x, dialog_box.y + 24, dialog_box.w, 48},
                     "Enjoying Alif Taxi?", 34, {0.1f, 0.1f, 0.15f, 1.0f});
  for (int i = 0; i < 5; ++i) overlay_draw::button(view, star(i), std::to_string(i + 1));
  overlay_draw::button(view, not_now, "Not now");
}

void local_review::handle(const input_events& ev) {
  if (!dialog_) return;
  bool later = ev.back || (ev.pointer_up && not_now.contains(ev.pointer));
  bool rated = false;
  for (int i = 0; i < 5; ++i) rated = rated || (ev.pointer_up && star(i).contains(ev.pointer));
  // A rating wins over Escape in the same frame. Which star was chosen is not passed on.
  if (rated) {
    quota_.rated();
    if (options_.open_store_page) options_.open_store_page();
  } else if (later)
    quota_.not_now();
  // Like the real flow, the game never learns what the player chose.
  if (rated || later) complete(true, "");
}

}  // namespace engine
