/*
 * Moves each run's send from the outbox to the ranking service and follows it until its state is
 * final. A waiting record is posted, an accepted one is polled by its run id, and a refused one
 * stays with its reason. tick() takes the answers that have come in, then drive() starts whatever
 * is due. Records and the player id live in the outbox, while due times and the set of calls in
 * flight live only in memory. Signed requests need a key, and sends also wait until the install
 * has a player id.
 */
#include "platform/online/online_ranking.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "platform/online/wire.h"

namespace engine {

namespace {

using json = nlohmann::json;

constexpr double first_delay = 1.0;  // seconds before the first retry
constexpr double longest_delay = 120.0;
constexpr double first_poll = 0.5;  // while the service checks a run
constexpr double longest_poll = 30.0;

// Waits are measured on the steady clock, so setting the system time neither stalls nor hurries a
// retry.
double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Parses without exceptions; broken JSON or a non-object becomes an empty object, so field lookups
// after it simply find nothing.
json parsed(const std::string& body) {
  json j = json::parse(body, nullptr, false);
  return j.is_object() ? j : json::object();
}

std::string text_field(const json& j, const char* name) {
  const auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The reason a refusal is kept with: the service's error code, else the status.
std::string reason_of(const http_answer& a) {
  const std::string code = text_field(parsed(a.body), "error");
  return code.empty() ? "status " + std::to_string(a.status) : code;
}

// An id the service chose goes into paths and a header: only a plain word is taken.
std::string id_field(const json& j, const char* name) {
  // An unacceptable id comes back as "", the same as a missing one, so callers test only for
  // empty.
  std::string id = text_field(j, name);
  if (id.empty() || id.size() > 128) return "";
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '_') return "";
  return id;
}

// The service takes names of 1 to 16 characters: a longer board name is cut
// on a character boundary.
std::string service_name(const std::string& name) {
  // Each round takes one lead byte and then its UTF-8 continuation bytes (10xxxxxx), so "é" is two
  // bytes but one of the 16 characters.
  std::size_t at = 0;
  for (int chars = 0; at < name.size() && chars < 16; ++chars) {
    ++at;
    while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) ++at;
  }
  const std::string cut = name.substr(0, at);
  return cut.empty() ? "Player" : cut;
}

// Status 0 means no answer, and call() also uses it when it cannot sign. Other statuses are
// treated as the service's decision, apart from the cases the answer handlers pick out.
bool retry_later(const http_answer& a) {
  return a.status == 0 || a.status == 429 || a.status >= 500;
}

}  // namespace

// Keeps a reference to its owner for the options and the offline flag; that holds because
// online_ranking can be neither copied nor moved.
struct online_ranking::impl {
  online_ranking& owner;
  std::unique_ptr<outbox_store> outbox;
  std::unique_ptr<ranking_transport> transport;
  std::unique_ptr<install_identity> identity;
  std::function<void(const std::string&)> log;

  struct timing {
    // Zero means due at once, so a record without an entry, as after a restart, is handled in the
    // next pass.
    double due = 0;  // monotonic seconds
    int failures = 0;
  };
  std::map<std::int64_t, timing> timings;  // by send id
  // An id goes in before its call and comes out first thing in the answer, so a send never has two
  // calls out.
  std::set<std::int64_t> busy;             // sends with a call out
  bool registering = false;
  bool name_refused = false;
  bool said_no_key = false;
  timing registration;
  std::string registration_body;  // kept for the session: a resend is the same request
  // Remembers the last logged condition, so an outage gives one line when it starts and one when
  // it ends.
  bool said_unreachable = false;
  std::map<std::pair<std::string, std::string>, board_view> views;
  // Holds drive() back while a delete is out, so no send starts for a player being removed.
  bool deleting = false;

  impl(online_ranking& o, std::unique_ptr<outbox_store> ob, std::unique_ptr<ranking_transport> t,
       std::unique_ptr<install_identity> id, std::function<void(const std::string&)> l)
      : owner(o),
        outbox(std::move(ob)),
        transport(std::move(t)),
        identity(std::move(id)),
        log(std::move(l)) {}

  double now() const {
    return owner.options_.monotonic ? owner.options_.monotonic() : monotonic_seconds();
  }
  // Wall-clock time, for the "time" field in request bodies and the record's made time; waits use
  // now().
  std::int64_t unix_now() const {
    return owner.options_.clock ? owner.options_.clock()
                                : static_cast<std::int64_t>(std::time(nullptr));
  }
  double jitter() {
    if (owner.options_.jitter) return std::clamp(owner.options_.jitter(), 0.0, 1.0);
    static std::mt19937_64 gen{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
  }
  // Exponential, with the upper half jittered, and never before Retry-After.
  double delay(int failures, double retry_after) {
    // failures 0 gives a base of 1 s, 3 gives 8 s, and 7 gives 128 s, cut to 120 s. Capping the
    // exponent at 20 keeps the power small however long an outage lasts.
    const double base =
        std::min(longest_delay, first_delay * std::pow(2.0, std::min(failures, 20)));
    // The wait falls between half the base and the base: 4 to 8 s for a base of 8. A retry_after
    // of -1 never wins, while one of 300 overrides even the 120 s cap.
    return std::max(base * (0.5 + 0.5 * jitter()), retry_after);
  }

  void heard(const http_answer& a) {
    // Narrower than retry_later(): a 429 or a 500 is tried again, but still shows that the service
    // is there.
    const bool unreachable = a.status == 0 || a.status == 503;
    owner.offline_ = unreachable;
    if (unreachable && !said_unreachable) {
      log("ranking: the ranking service cannot be reached (" + (a.status ? "status 503" : a.error) +
          "); sends wait and are tried again");
    } else if (!unreachable && said_unreachable) {
      log("ranking: the ranking service answers again");
    }
    said_unreachable = unreachable;
  }

  // A signed call (or a plain GET) with the player's header once registered.
  void call(const std::string& method, const std::string& path, const std::string& body, bool sign,
            std::function<void(const http_answer&)> done) {
    http_request req{method, path, body, {}};
    const std::string id = outbox->player().id;
    if (!sign) {
      transport->call(owner.options_.url, std::move(req), std::move(done));
      return;
    }
    // Registration itself goes out without this header, as there is no id yet.
    if (!id.empty()) req.headers.emplace_back("X-Alif-Player", id);
    std::string why;
    // Failure is reported through `done`, before call() returns. Callers must therefore set their
    // in-flight marks before calling.
    if (!identity->ready(why)) {  // a later session reads the key kept at the first
      done(http_answer{0, "", -1, "no key to sign with: " + why});
      return;
    }
    // The signature covers method, path and body, so none of them may change after this. req holds
    // copies, so moving it into the lambda leaves the arguments of signed_bytes intact.
    identity->sign(
        wire::signed_bytes(method, path, body),
        [this, req = std::move(req), done = std::move(done)](const std::string& signature) mutable {
          if (signature.empty()) {
            done(http_answer{0, "", -1, "the install's key cannot sign"});
            return;
          }
          req.headers.emplace_back("X-Alif-Signature", signature);
          transport->call(owner.options_.url, std::move(req), std::move(done));
        });
  }

  // Registers the install once: its key and the player's name.
  bool registered() {
    // True only when an id is already stored. The pass that starts a registration gets false, and
    // the sends follow in a later one.
    if (!outbox->player().id.empty()) return true;
    if (registering || now() < registration.due) return false;
    std::string why;
    if (!identity->ready(why)) {
      if (!said_no_key) log("ranking: no key to sign sends with: " + why);
      said_no_key = true;
      // A missing key backs off like a failed call, so it is not looked for every frame.
      registration.due = now() + delay(registration.failures++, -1);
      return false;
    }
    // A name the service refused once is given up for the plain default.
    const std::string name = name_refused || !owner.options_.player_name
                                 ? "Player"
                                 : service_name(owner.options_.player_name());
    if (registration_body.empty())
      registration_body = "{\"public_key\":" + wire::json_text(identity->public_key()) +
                          ",\"name\":" + wire::json_text(name) + ",\"nonce\":\"" + wire::nonce() +
                          "\",\"time\":" + std::to_string(unix_now()) + "}";
    registering = true;
    call("POST", "/v1/players", registration_body, true, [this, name](const http_answer& a) {
      registering = false;
      heard(a);
      const json j = parsed(a.body);
      // A success needs a usable id as well as the status; without one the answer takes the
      // refusal path and the next try builds a new body.
      if ((a.status == 200 || a.status == 201) && !id_field(j, "player_id").empty()) {
        outbox->set_player({id_field(j, "player_id"), name});
        registration = {};
        return;
      }
      if (!retry_later(a)) {
        log("ranking: the ranking service refused to register this install: " + reason_of(a));
        if (reason_of(a) == "bad-name") name_refused = true;
        registration_body.clear();  // a new request next time (a stale time, a name put right)
      }
      // Reached after refusals as well as outages: registration is never given up, only spaced
      // further apart.
      registration.due = now() + delay(registration.failures++, a.retry_after);
    });
    return false;
  }

  // Ends a send: the record stays in the outbox with its reason, and only its timing is dropped.
  void finish(outbox_record r, send_state s, const std::string& reason) {
    r.state = s;
    r.reason = reason;
    outbox->update(r);
    timings.erase(r.id);
  }

  void answered_send(std::int64_t id, const http_answer& a) {
    busy.erase(id);
    heard(a);
    outbox_record r;
    // The outbox may have been cleared while the call was out; an answer for a record no longer
    // there is dropped.
    if (!find(id, r)) return;
    timing& t = timings[id];
    const json j = parsed(a.body);
    if (a.status == 200 || a.status == 201 || a.status == 202) {
      r.run_id = id_field(j, "run_id");
      const auto s = send_state_of(text_field(j, "status"));
      // An accepted send with no recognised status becomes `sent`, which takes it out of `waiting`
      // so that it is not posted again.
      r.state = s ? *s : send_state::sent;
      r.reason = text_field(j, "reason");
      outbox->update(r);
      // The count restarts at 0 because polls use it too, and failed posts must not slow them.
      t = {now() + first_poll, 0};
      if (is_final(r.state)) timings.erase(id);
      return;
    }
    if (retry_later(a)) {
      // The record stays `waiting` with its body untouched, so the retry carries the same nonce.
      t.due = now() + delay(t.failures++, a.retry_after);
      return;
    }
    const std::string reason = reason_of(a);
    if (reason == "stale-time") {
      // The service never took this request (its time had passed): a fresh
      // nonce and time make it a new request, so it still makes one row.
      restamp(r);
      outbox->update(r);
      t.due = now() + delay(t.failures++, -1);
      return;
    }
    if (reason == "unknown-player" && !outbox->player().id.empty())
      log("ranking: the service does not know this install");
    finish(r, send_state::rejected, reason);
  }

  void answered_poll(std::int64_t id, const http_answer& a) {
    busy.erase(id);
    heard(a);
    outbox_record r;
    if (!find(id, r)) return;
    timing& t = timings[id];
    if (a.status == 200) {
      const json j = parsed(a.body);
      const auto s = send_state_of(text_field(j, "status"));
      // The outbox is written only when the state changes, not on every poll.
      if (s && *s != r.state) {
        r.state = *s;
        r.reason = text_field(j, "reason");
        outbox->update(r);
      }
      if (s && is_final(*s)) {
        timings.erase(id);
        return;
      }
      // The failure count serves as a poll count here: 0.5, 1, 2, 4, 8 and 16 s, then 30 s from
      // there on.
      t.due =
          now() + std::min(longest_poll, first_poll * std::pow(2.0, std::min(t.failures++, 10)));
      return;
    }
    // Unlike in answered_send(), a 404 does not end the run; it is asked for again later.
    if (retry_later(a) || a.status == 404) {
      t.due = now() + delay(t.failures++, a.retry_after);
      return;
    }
    finish(r, send_state::rejected, reason_of(a));
  }

  bool find(std::int64_t id, outbox_record& out) const {
    // Hands out a copy, so a change made by the caller counts only after outbox->update().
    for (const outbox_record& r : outbox->all())
      if (r.id == id) {
        out = r;
        return true;
      }
    return false;
  }

  void restamp(outbox_record& r) {
    // Parsed only to check that the body is a non-empty object; the edit works on the text. It
    // relies on submit() writing nonce and time as the last two fields, so that order must stay.
    json j = parsed(r.body);
    // The rest of the body stays byte for byte; only the last two fields change.
    const auto cut = r.body.rfind(",\"nonce\":");
    if (cut == std::string::npos || j.empty()) return;
    r.body = r.body.substr(0, cut) + ",\"nonce\":\"" + wire::nonce() +
             "\",\"time\":" + std::to_string(unix_now()) + "}";
  }

  void drive() {
    if (deleting) return;
    const double t = now();
    for (const outbox_record& r : outbox->all()) {
      if (is_final(r.state) || busy.count(r.id)) continue;
      timing& when = timings[r.id];
      if (t < when.due) continue;
      if (r.state == send_state::waiting) {
        // Returns instead of moving on: no waiting record can go out before the install has its
        // id.
        if (!registered()) return;
        outbox_record out = r;
        // The attempt is stored before the call starts.
        ++out.attempts;
        outbox->update(out);
        // Marked before call(), whose answer may arrive before it returns; marking afterwards
        // would leave the send busy for good.
        busy.insert(r.id);
        const std::int64_t id = r.id;
        call("POST", "/v1/boards/" + r.board + "/runs", r.body, true,
             [this, id](const http_answer& a) { answered_send(id, a); });
      } else if (!r.run_id.empty()) {
        busy.insert(r.id);
        const std::int64_t id = r.id;
        call("GET", "/v1/runs/" + r.run_id, "", false,
             [this, id](const http_answer& a) { answered_poll(id, a); });
      }
    }
  }
};

online_ranking::online_ranking(online_options options, std::unique_ptr<outbox_store> outbox,
                               std::unique_ptr<ranking_transport> transport,
                               std::unique_ptr<install_identity> identity,
                               std::function<void(const std::string&)> log)
    : options_(std::move(options)),
      impl_(std::make_unique<impl>(*this, std::move(outbox), std::move(transport),
                                   std::move(identity), std::move(log))) {}

// Defined here because destroying the unique_ptr needs the complete impl type.
online_ranking::~online_ranking() = default;

void online_ranking::submit(const run_claim_out& c) {
  outbox_record r;
  r.board = c.board;
  r.value = c.value;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", c.game_seconds);
  // The value goes in unquoted, so it must already be the text of a JSON number, such as 37.512.
  r.body = "{\"value\":" + c.value + ",\"game_seconds\":" + seconds +
           ",\"version\":" + wire::json_text(options_.version) + ",\"recording\":\"" +
           wire::base64(c.recording_gz) + "\",\"state\":" + wire::json_text(c.state) +
           ",\"nonce\":\"" + wire::nonce() + "\",\"time\":" + std::to_string(impl_->unix_now()) +
           "}";
  r.made = impl_->unix_now();
  impl_->outbox->add(std::move(r));
  impl_->drive();
}

void online_ranking::submit_board0(std::int64_t score, const run_claim_out& run) {
  run_claim_out c = run;
  c.board = "0";
  c.value = std::to_string(score);
  submit(c);
}

void online_ranking::tick(double) {
  // Answers come first: they free their ids and set new due times, so drive() can take the next
  // step in the same frame. Timing comes from now(), not from the argument.
  impl_->transport->deliver();
  impl_->drive();
}

std::vector<outbox_record> online_ranking::sends() const { return impl_->outbox->all(); }

void online_ranking::fetch(const std::string& board, const std::string& window) {
  const auto key = std::make_pair(board, window);
  // True only for a 200 with a rows array, and `out` is cleared only then, so an unusable body
  // leaves the earlier rows standing. Fields of the wrong type keep their defaults.
  auto rows_of = [](const http_answer& a, std::vector<board_row>& out) {
    if (a.status != 200) return false;
    const json j = parsed(a.body);
    const auto rows = j.find("rows");
    if (rows == j.end() || !rows->is_array()) return false;
    out.clear();
    for (const json& r : *rows) {
      if (!r.is_object()) continue;
      board_row row;
      if (r.contains("rank") && r["rank"].is_number_integer())
        row.rank = r["rank"].get<std::int64_t>();
      row.name = text_field(r, "name");
      if (r.contains("value") && r["value"].is_number()) row.value = r["value"].dump();
      if (r.contains("at"))
        row.at = r["at"].is_string() ? r["at"].get<std::string>() : r["at"].dump();
      row.verified =
          r.contains("verified") && r["verified"].is_boolean() && r["verified"].get<bool>();
      out.push_back(std::move(row));
    }
    return true;
  };
  impl_->call("GET", "/v1/boards/" + board + "?window=" + window + "&top=10", "", false,
              [this, key, rows_of](const http_answer& a) {
                impl_->heard(a);
                board_view& v = impl_->views[key];
                // An error status drops the whole view, the rows around the player included; a 200
                // with an unreadable body keeps it.
                if (!rows_of(a, v.top) && a.status != 200) impl_->views.erase(key);
              });
  const std::string id = impl_->outbox->player().id;
  // Before registration there is no player to centre on, so only the top is asked for.
  if (id.empty()) return;
  impl_->call("GET", "/v1/boards/" + board + "/around/" + id + "?window=" + window + "&n=5", "",
              false, [this, key, rows_of](const http_answer& a) {
                // May come before the top's answer (a transport that calls at once).
                if (a.status == 200) rows_of(a, impl_->views[key].around);
              });
}

const board_view* online_ranking::rows(const std::string& board, const std::string& window) const {
  // Kept rows are hidden while offline, not erased. The pointer returned below lasts until a
  // failed fetch or a delete removes its entry.
  if (offline_) return nullptr;
  const auto it = impl_->views.find({board, window});
  return it == impl_->views.end() ? nullptr : &it->second;
}

void online_ranking::rename(const std::string& board_name) {
  const std::string name = service_name(board_name);
  const online_player p = impl_->outbox->player();
  // Compared after cutting, so a change beyond the 16th character sends nothing. Before
  // registration there is nothing to rename, since registering reads the current name itself.
  if (p.id.empty() || p.name == name) return;
  const std::string body = "{\"name\":" + wire::json_text(name) + ",\"nonce\":\"" + wire::nonce() +
                           "\",\"time\":" + std::to_string(impl_->unix_now()) + "}";
  impl_->call("PUT", "/v1/players/" + p.id + "/name", body, true,
              [this, name](const http_answer& a) {
                impl_->heard(a);
                // The new name is stored only once accepted; after a failure the old one stays, so
                // renaming again sends a new request.
                if (a.status == 200)
                  impl_->outbox->set_player({impl_->outbox->player().id, name});
                else
                  impl_->log("ranking: the new name did not reach the ranking service (" +
                             reason_of(a) + ")");
              });
}

void online_ranking::delete_my_data(std::function<void(bool, const std::string&)> done) {
  const online_player p = impl_->outbox->player();
  if (p.id.empty()) {
    // Nothing of ours is on the service: forgetting here is the whole delete.
    impl_->outbox->clear();
    impl_->identity->forget();
    done(true, "");
    return;
  }
  impl_->deleting = true;
  const std::string body =
      "{\"nonce\":\"" + wire::nonce() + "\",\"time\":" + std::to_string(impl_->unix_now()) + "}";
  impl_->call("DELETE", "/v1/players/" + p.id, body, true, [this, done](const http_answer& a) {
    impl_->deleting = false;
    impl_->heard(a);
    // unknown-player counts as success, since the service then has no such player left to delete.
    if (a.status == 200 || a.status == 204 ||
        (a.status == 401 && reason_of(a) == "unknown-player")) {
      // Local data goes only after the service has confirmed; on failure the id and key stay, and
      // the delete can be asked for again.
      impl_->outbox->clear();
      impl_->identity->forget();
      impl_->timings.clear();
      impl_->views.clear();
      // Answers to calls still out find no record and are dropped.
      impl_->busy.clear();
      impl_->registration_body.clear();  // it named the key just forgotten
      // With due back at zero, the next send can register as a new player at once.
      impl_->registration = {};
      done(true, "");
      return;
    }
    done(false, a.status == 0 ? "offline" : reason_of(a));
  });
}

}  // namespace engine
