// Console commands for the services, randomness and screenshots.
#include <fstream>
#include <ostream>
#include <set>

#include "platform/base/boards.h"
#include "platform/console/commands.h"
#include "platform/console/state_hash.h"

namespace engine {

using namespace console_detail;

// Plays the part of the advertising service: it builds an event from the words and queues it.
// Every branch either fills in the event or refuses by throwing, so the queue call at the end is
// reached only with a complete one.
std::string console::cmd_ads(const words& w) {
  if (!services_) refuse("not available");
  if (w.size() < 2) refuse("usage: ads calls | ads EVENT ...");
  const std::string& ev = w[1];
  if (ev == "calls") {
    arity(w, 2, 2, "ads calls");
    return json_strings(services_->ads.take_calls());
  }
  using k = ads_event::kind;
  ads_event e;
  if (ev == "initialized") {
    arity(w, 2, 2, "ads initialized");
    e.what = k::initialized;
  } else if (ev == "init-failed") {
    arity(w, 4, 4, "ads init-failed CODE MESSAGE");
    // The unit is left empty because a failed initialization concerns no single unit; the code and
    // message keep the same places as in the failures below.
    e = {k::init_failed, "", w[2], w[3], {}};
  } else if (ev == "loaded" || ev == "show-start" || ev == "show-click") {
    // The temporary string behind c_str() lives until the end of this full expression, so the
    // pointer is valid throughout the arity call. It must not be stored in a variable first.
    arity(w, 3, 3, ("ads " + ev + " UNIT").c_str());
    e.what = ev == "loaded" ? k::loaded : ev == "show-start" ? k::show_start : k::show_click;
    e.unit = w[2];
  } else if (ev == "load-failed" || ev == "show-failed") {
    arity(w, 5, 5, ("ads " + ev + " UNIT CODE MESSAGE").c_str());
    e = {ev == "load-failed" ? k::load_failed : k::show_failed, w[2], w[3], w[4], {}};
  } else if (ev == "show-complete") {
    arity(w, 4, 4, "ads show-complete UNIT COMPLETED|SKIPPED|UNKNOWN");
    e.what = k::show_complete;
    e.unit = w[2];
    // Matched exactly, capitals included. Another word is refused rather than taken as UNKNOWN, so
    // a typo cannot pass for a real outcome.
    if (w[3] == "COMPLETED")
      e.state = show_completion::completed;
    else if (w[3] == "SKIPPED")
      e.state = show_completion::skipped;
    else if (w[3] == "UNKNOWN")
      e.state = show_completion::unknown;
    else
      refuse("the completion is COMPLETED, SKIPPED or UNKNOWN, got " + quote_word(w[3]));
  } else {
    refuse("unknown advertising event " + quote_word(ev));
  }
  services_->ads.queue(e);
  return "ok";
}

// Completes a review step that the game has already started: request-done and launch-done are
// refused when no such step is pending, so the game must reach that point first.
std::string console::cmd_review(const words& w) {
  if (!services_) refuse("not available");
  if (w.size() < 2) refuse("usage: review calls | review request-done|launch-done [ERRORCODE]");
  if (w[1] == "calls") {
    arity(w, 2, 2, "review calls");
    return json_strings(services_->review.take_calls());
  }
  if (w[1] == "request-done" || w[1] == "launch-done") {
    arity(w, 2, 3, ("review " + w[1] + " [ERRORCODE]").c_str());
    const std::string code = w.size() > 2 ? w[2] : "";
    const bool request = w[1] == "request-done";
    // The code defaults to empty when the word is left out. A quoted empty word would look the
    // same to the calls below, so it is refused here.
    if (w.size() > 2 && code.empty()) refuse("the error code must not be empty");
    const bool ok = request ? services_->review.complete_request(code)
                            : services_->review.complete_launch(code);
    if (!ok) refuse(std::string("no review ") + (request ? "request" : "launch") + " is pending");
    return "ok";
  }
  refuse("unknown review event " + quote_word(w[1]));
}

// The bare command lists the entries from sent(); the subcommands deal with the online side.
// Without an online client `ranking url` answers `none`, so a script can tell whether online
// ranking is on.
std::string console::cmd_ranking(const words& w) {
  if (!services_) refuse("not available");
  local_ranking& ranking = services_->ranking;
  online_ranking* online = ranking.online_client();
  if (w.size() == 1) {
    std::string out = "[";
    for (const ranking_entry& e : ranking.sent()) {
      // The size test stands in for a first-item flag: only the opening bracket is there before
      // the first entry.
      if (out.size() > 1) out += ',';
      out +=
          "{\"board\":" + std::to_string(e.board) + ",\"score\":" + std::to_string(e.score) + "}";
    }
    return out + "]";
  }
  if (w[1] == "url") {
    arity(w, 2, 2, "ranking url");
    return online ? format_text(online->url()) : "none";
  }
  if (w[1] == "sends") {
    arity(w, 2, 2, "ranking sends");
    std::string out = "[";
    for (const auto& s : ranking.online_sends()) {
      if (out.size() > 1) out += ',';
      // The value is put in without quotes, so it has to be text that is already a valid JSON
      // number; the other strings go through json_string.
      out += "{\"board\":" + json_string(s.board) + ",\"value\":" + s.value +
             ",\"state\":" + json_string(s.state);
      if (!s.reason.empty()) out += ",\"reason\":" + json_string(s.reason);
      out += "}";
    }
    return out + "]";
  }
  if (w[1] == "online") {
    arity(w, 4, 4, "ranking online BOARD WINDOW");
    // Board and window are checked first, so a misspelt name is an error and never looks like the
    // `offline` answer.
    if (!find_board(w[2])) refuse("no ranking board named " + quote_word(w[2]));
    if (w[3] != "all" && w[3] != "week" && w[3] != "day")
      refuse("the window is all, week or day, got " + quote_word(w[3]));
    // The answer is what came last; a fresh fetch starts for the next time.
    ranking_service::online_rows rows;
    const bool have = ranking.online_board(w[2], w[3], rows);
    // Stands before the offline test on purpose: the first query for a board can answer `offline`
    // and still start the fetch that a later query reads.
    ranking.fetch_online(w[2], w[3]);
    if (!have) return "offline";
    auto list = [](const std::vector<ranking_service::online_row>& rs) {
      std::string out = "[";
      for (const auto& r : rs) {
        if (out.size() > 1) out += ',';
        out += "{\"rank\":" + std::to_string(r.rank) + ",\"name\":" + json_string(r.name) +
               ",\"value\":" + (r.value.empty() ? "null" : r.value) +
               ",\"verified\":" + (r.verified ? "true" : "false") + "}";
      }
      return out + "]";
    };
    return "{\"top\":" + list(rows.top) + ",\"around\":" + list(rows.around) + "}";
  }
  refuse("usage: ranking | ranking sends | ranking online BOARD WINDOW | ranking url");
}

// The two forms use different things: the bare one answers the runtime's start seed, while `seed
// N` reseeds the random generator from now on.
std::string console::cmd_seed(const words& w) {
  arity(w, 1, 2, "seed [N]");
  if (w.size() == 1) return std::to_string(rt_.start_seed());
  auto n = parse_uint64(w[1]);
  if (!n) refuse("the seed is a whole number, got " + quote_word(w[1]));
  rt_.random().seed(*n);
  return "ok";
}

std::string console::cmd_state(const words& w) {
  arity(w, 1, 1, "state");
  return state_hash(rt_);
}

// The optional keeps `shuffle 0` apart from `shuffle off`: 0 is passed on as a number, and only
// `off` passes nullopt.
std::string console::cmd_shuffle(const words& w) {
  arity(w, 2, 2, "shuffle N | shuffle off");
  if (w[1] == "off") {
    rt_.set_shuffle(std::nullopt);
    return "ok";
  }
  auto n = parse_uint64(w[1]);
  if (!n) refuse("usage: shuffle N | shuffle off");
  rt_.set_shuffle(*n);
  return "ok";
}

std::string console::cmd_screenshot(const words& w) {
  arity(w, 2, 2, "screenshot FILE.png");
  if (!options_.render) refuse("screenshot needs --render");
  // Only the file the line names, and only a PNG.
  if (!ends_with_png(w[1])) refuse("the file must be a .png path, got " + quote_word(w[1]));
  // The order matters: the services draw into the view before the presenter draws it, and the
  // presenter must have drawn before its picture is saved. The view is a local copy or handle
  // taken for this command, and no frame is stepped.
  frame_view view = rt_.view();
  if (services_) services_->draw(view);
  options_.render->draw(view);
  std::string why;
  // The presenter's own reason is preferred; the general text is there so that the answer is not a
  // bare `error:` when it gives none.
  if (!options_.render->screenshot(w[1], why))
    refuse(why.empty() ? "cannot write " + quote_word(w[1]) : why);
  return "ok";
}

}  // namespace engine
