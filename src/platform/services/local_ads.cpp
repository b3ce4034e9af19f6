/*
 * Simulates an advertising network inside the game: requests are recorded, then answered later
 * through a queue of timed notifications. tick() advances the clock and the running advert's
 * countdown, and deliver() hands out what has fallen due, updating the initialised and loaded
 * state just before anyone is told. A show is different: it takes effect at once, draw() paints
 * it, and a press seen by handle() ends it. Listeners are held as plain pointers, so each must be
 * passed to forget() before it is destroyed. With simulate off, requests are still recorded and
 * listeners registered, but only queue() produces notifications.
 */
#include "platform/services/local_ads.h"

#include <algorithm>
#include <cmath>

#include "platform/base/uniform_draw.h"

namespace engine {

const char* ads_error_name(ads_error e) {
  switch (e) {
    case ads_error::invalid_argument:
      return "INVALID_ARGUMENT";
    case ads_error::not_initialized:
      return "NOT_INITIALIZED";
    case ads_error::no_fill:
      return "NO_FILL";
    case ads_error::not_ready:
      return "NOT_READY";
    case ads_error::already_showing:
      return "ALREADY_SHOWING";
    case ads_error::internal_error:
      return "INTERNAL_ERROR";
  }
  // Reached when e holds a number outside the enumerators.
  return "INTERNAL_ERROR";
}

local_ads::local_ads(ads_options options, std::function<void(const std::string&)> log)
    : options_(options), log_(std::move(log)), fill_(options.seed) {}

// Keeps each listener once, so a broadcast does not tell the same one twice however many calls it
// has made.
void local_ads::listen(ads_listener* l) {
  if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end())
    listeners_.push_back(l);
}

// An event without a target is dropped here, and with it the state change deliver() would have
// made for it.
void local_ads::later(ads_event e, ads_listener* target, double delay) {
  if (!options_.simulate || target == nullptr) return;
  queue_.push_back({std::move(e), target, false, clock_ + delay});
}

// Queued with no delay rather than told directly, so a listener is not called back from inside its
// own request; it hears of the failure at the next deliver().
void local_ads::fail(ads_event::kind k, const std::string& unit, ads_error code,
                     const std::string& message, ads_listener* target) {
  ads_event e;
  e.what = k;
  e.unit = unit;
  e.code = ads_error_name(code);
  e.message = message;
  later(std::move(e), target, 0.0);
}

void local_ads::initialize(const std::string& game_id, bool test_mode, ads_listener* listener) {
  calls_.push_back("initialize " + game_id + (test_mode ? " test=true" : " test=false"));
  listen(listener);
  if (!options_.simulate) return;
  if (game_id.empty()) {
    fail(ads_event::kind::init_failed, "", ads_error::invalid_argument, "no game identifier",
         listener);
    return;
  }
  if (options_.fail_init) {
    fail(ads_event::kind::init_failed, "", ads_error::internal_error,
         "initialisation failed (injected)", listener);
    return;
  }
  // Lets load() accept requests while initialisation is still pending; show() still refuses until
  // initialized_ is set.
  initializing_ = true;
  ads_event e;
  e.what = ads_event::kind::initialized;
  later(e, listener, options_.init_delay);
  // later() has dropped the event in this case, so deliver() would not set these flags.
  if (listener == nullptr) {  // the short form still initialises the network
    initialized_ = true;
    initializing_ = false;
  }
}

void local_ads::initialize(const std::string& game_id) {
  calls_.push_back("initialize " + game_id + " short");
  if (options_.simulate && !game_id.empty() && !options_.fail_init) initialized_ = true;
}

void local_ads::load(const std::string& unit, ads_listener* listener) {
  calls_.push_back("load " + unit);
  listen(listener);
  if (!options_.simulate) return;
  if (!initialized_ && !initializing_) {
    fail(ads_event::kind::load_failed, unit, ads_error::not_initialized,
         "the advertising service is not initialised", listener);
    return;
  }
  ads_event e;
  e.unit = unit;
  // Whether the unit fills is decided now, not at delivery. With a fill_rate of 0.25, a draw of
  // 0.1 loads and a draw of 0.25 gives NO_FILL. During initialisation the full init_delay is
  // added: with delays of 1 and 0.5 s, both calls made at clock 10, initialisation falls due at 11
  // and the load at 11.5.
  if (uniform_unit(fill_) < options_.fill_rate) {
    e.what = ads_event::kind::loaded;
  } else {
    e.what = ads_event::kind::load_failed;
    e.code = ads_error_name(ads_error::no_fill);
    e.message = "no advert available";
  }
  // After initialisation has had its time, so the order of notifications is natural.
  later(e, listener, options_.load_delay + (initializing_ ? options_.init_delay : 0.0));
}

void local_ads::show(const std::string& unit, ads_listener* listener) {
  calls_.push_back("show " + unit);
  start_show(unit, listener);
}

void local_ads::show(const std::string& unit) {
  // Without a listener nobody hears the outcome, but the advert still plays.
  calls_.push_back("show " + unit + " nolistener");
  start_show(unit, nullptr);
}

// The order of the checks picks the error reported. Showing the same unit again during its own
// advert gives ALREADY_SHOWING, although the unit has also left loaded_ by then.
void local_ads::start_show(const std::string& unit, ads_listener* listener) {
  listen(listener);
  if (!options_.simulate) return;
  ads_event::kind failed = ads_event::kind::show_failed;
  if (!initialized_)
    return fail(failed, unit, ads_error::not_initialized,
                "the advertising service is not initialised", listener);
  if (showing_)
    return fail(failed, unit, ads_error::already_showing, "an advert is already showing", listener);
  if (!loaded_.count(unit))
    return fail(failed, unit, ads_error::not_ready, "no advert loaded for " + unit, listener);
  if (options_.fail_show)
    return fail(failed, unit, ads_error::internal_error, "the advert could not be shown (injected)",
                listener);
  loaded_.erase(unit);  // an advert is shown once; the game loads the next
  // Set now rather than when show_start is delivered, so a second show() in the same frame is
  // refused.
  showing_ = true;
  show_unit_ = unit;
  show_listener_ = listener;
  show_left_ = options_.countdown;
  ads_event e;
  e.what = ads_event::kind::show_start;
  e.unit = unit;
  later(e, listener, 0.0);
}

// Watchers stay out of listeners_, so a broadcast heard by watchers alone is still logged as
// reaching no listener.
void local_ads::watch(ads_listener* watcher) {
  if (watcher && std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end())
    watchers_.push_back(watcher);
}

// Clears every place that holds the pointer. Events deliver() has already moved out of queue_ are
// beyond reach here; its own check against listeners_ covers those.
void local_ads::forget(ads_listener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), listener), watchers_.end());
  // Its pending notifications still happen to the network (an initialisation
  // finishing, a unit loading) but nobody is told.
  for (pending& p : queue_)
    if (p.target == listener) p.target = nullptr;
  if (show_listener_ == listener) show_listener_ = nullptr;
}

std::vector<std::string> local_ads::take_calls() {
  std::vector<std::string> out;
  // The swap empties calls_ as it hands the record over, so each call is reported once.
  out.swap(calls_);
  return out;
}

// Bypasses later(), so it works with simulate off and without a target. The event goes to all
// listeners and changes state like a simulated one: a queued loaded makes its unit ready to show.
void local_ads::queue(const ads_event& e) { queue_.push_back({e, nullptr, true, 0.0}); }

void local_ads::deliver() {
  // Only what is due now; a listener may call back in (load again) while
  // being told, which queues more for a later frame.
  std::vector<pending> due;
  // Events due in the same frame go out in the order they were queued, not by due time: one due at
  // 2.0 queued before one due at 1.5 is told first if both are ready.
  for (auto it = queue_.begin(); it != queue_.end();) {
    if (it->due <= clock_) {
      due.push_back(std::move(*it));
      it = queue_.erase(it);
    } else {
      ++it;
    }
  }
  for (const pending& p : due) {
    const ads_event& e = p.event;
    // State changes before the telling, so a listener can call show() from within on_loaded().
    // They happen even if forget() has cleared the target.
    if (e.what == ads_event::kind::initialized) initialized_ = true, initializing_ = false;
    if (e.what == ads_event::kind::init_failed) initializing_ = false;
    if (e.what == ads_event::kind::loaded) loaded_.insert(e.unit);
    // A separate copy, because a callback may add to or remove from listeners_ during the loop.
    std::vector<ads_listener*> targets;
    if (p.broadcast) {
      targets = listeners_;
      // So a script that sent it before anyone listened can tell.
      if (targets.empty() && log_)
        log_("advertising: a notification reached no listener (nobody has called in)");
    } else if (p.target) {
      targets.push_back(p.target);
    }
    for (ads_listener* l : targets) {
      // A listener may have gone away while an earlier one was told.
      if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
      tell(*l, e);
    }
    // Watchers hear every notification once, whoever it was for.
    const std::vector<ads_listener*> watching = watchers_;
    for (ads_listener* w : watching) {
      if (std::find(watchers_.begin(), watchers_.end(), w) == watchers_.end()) continue;
      // Already told above as a listener.
      if (std::find(targets.begin(), targets.end(), w) != targets.end()) continue;
      tell(*w, e);
    }
  }
}

void local_ads::tell(ads_listener& l, const ads_event& e) {
  switch (e.what) {
    case ads_event::kind::initialized:
      l.on_initialized();
      break;
    case ads_event::kind::init_failed:
      l.on_init_failed(e.code, e.message);
      break;
    case ads_event::kind::loaded:
      l.on_loaded(e.unit);
      break;
    case ads_event::kind::load_failed:
      l.on_load_failed(e.unit, e.code, e.message);
      break;
    case ads_event::kind::show_start:
      l.on_show_start(e.unit);
      break;
    case ads_event::kind::show_click:
      l.on_show_click(e.unit);
      break;
    case ads_event::kind::show_complete:
      l.on_show_complete(e.unit, e.state);
      break;
    case ads_event::kind::show_failed:
      l.on_show_failed(e.unit, e.code, e.message);
      break;
  }
}

// Snapping to exactly 0.0 matters because draw() and handle() both test show_left_ > 0.0 to tell a
// skip from a finished advert.
void local_ads::tick(double real_seconds) {
  clock_ += real_seconds;
  // Within a microsecond counts as run out, so frame times that add up to
  // the countdown in floating point still end it.
  if (showing_) show_left_ = show_left_ - real_seconds < 1e-6 ? 0.0 : show_left_ - real_seconds;
}

// The event takes the unit and listener before they are let go. showing_ drops at once, so another
// loaded unit can be shown before this completion has been delivered.
void local_ads::finish_show(show_completion state) {
  ads_event e;
  e.what = ads_event::kind::show_complete;
  e.unit = show_unit_;
  e.state = state;
  later(e, show_listener_, 0.0);
  showing_ = false;
  show_listener_ = nullptr;
}

namespace {
// Shared by draw() and handle(), so the areas that react are the ones painted. The corner button
// starts at x 1080 and is 176 wide, ending at 1256.
constexpr screen_rect screen{0, 0, canvas_width, canvas_height};
constexpr screen_rect corner_button{1280 - 200, 24, 176, 64};
constexpr screen_rect advert_art{440, 140, 400, 400};
}  // namespace

void local_ads::draw(frame_view& view) const {
  if (!showing_) return;
  overlay_draw::panel(view, screen, {0.05f, 0.07f, 0.12f, 1.0f}, 0.0f);
  overlay_draw::picture(view, advert_art, "service_advert");
  overlay_draw::text(view, {0, 560, canvas_width, 60}, "A rewarded advert", 40);
  if (show_left_ > 0.0) {
    // Rounded up: 4.2 s left reads 5, and 1 stays until the countdown reaches zero.
    const int left = static_cast<int>(std::ceil(show_left_));
    overlay_draw::text(view, {0, 630, canvas_width, 40}, "Reward in " + std::to_string(left) + " s",
                       28, {0.8f, 0.85f, 1.0f, 1.0f});
    overlay_draw::button(view, corner_button, "Skip");
  } else {
    overlay_draw::text(view, {0, 630, canvas_width, 40}, "Reward earned", 28,
                       {0.6f, 1.0f, 0.6f, 1.0f});
    overlay_draw::button(view, corner_button, "Close");
  }
}

// Acts on release. The corner button ends the advert, as skipped while time is left and completed
// after that; a press on the picture reports a click and leaves the advert running. Elsewhere a
// press does nothing.
void local_ads::handle(const input_events& ev) {
  if (!showing_ || !ev.pointer_up) return;
  if (corner_button.contains(ev.pointer)) {
    finish_show(show_left_ > 0.0 ? show_completion::skipped : show_completion::completed);
  } else if (advert_art.contains(ev.pointer)) {
    ads_event e;
    e.what = ads_event::kind::show_click;
    e.unit = show_unit_;
    later(e, show_listener_, 0.0);
  }
}

}  // namespace engine
