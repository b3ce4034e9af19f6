/*
 * Binds the service's paths to handlers and runs each one inside guarded, which turns thrown
 * refusals and store errors into JSON answers and records the request's figures. Signed writes
 * pass check_signed_write first, then make a store call whose outcome picks the answer. Board
 * reads settle the board, window and count first, because these form the cache key, and ask the
 * store when the cache has no body. Handlers keep no state of their own; they share the service,
 * passed by reference.
 */
#include "http/routes.h"

#include <chrono>
#include <cmath>
#include <functional>

#include "board_rows.h"
#include "boards.h"
#include "http/answers.h"
#include "http/signed_write.h"
#include "log.h"
#include "names.h"
#include "runs.h"
#include "signing.h"

namespace rankd {

namespace {

using handler = std::function<void(service&, const httplib::Request&, httplib::Response&)>;

// Wall-clock Unix milliseconds, for row times and window tags. Request durations use the steady
// clock instead, which clock adjustments do not disturb.
long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Ids are exactly 32 lowercase hex digits; an uppercase digit makes the id invalid.
bool is_id(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A refused submission goes to the audit stream too (when the store is there).
void audit_refusal(service& svc, const httplib::Request& req, const std::string& code) {
  // The refusal is already in the response by now, so a failing store may cost the audit entry but
  // must not change the answer.
  try {
    // The "~" lets Redis trim the stream loosely, so it can run somewhat past audit_length. Match
    // 0 is the whole path, hence a board is present only when there is more than one match.
    svc.link().command(
        {"XADD", audit_key, "MAXLEN", "~", std::to_string(audit_length), "*", "event", "refused",
         "reason", code, "player", req.get_header_value("X-Alif-Player"), "board",
         req.matches.size() > 1 ? std::string(req.matches[1]) : "", "address", req.remote_addr});
  } catch (const std::exception&) {
  }
}

// Every handler runs inside this: refusals and an unreachable store become
// their answers, and each request is counted and timed under its route.
httplib::Server::Handler guarded(service& svc, const char* route, handler fn) {
  // The service is captured by reference and the route as a bare pointer, so both must outlive the
  // server; the routes below pass string literals.
  return [&svc, route, fn](const httplib::Request& req, httplib::Response& res) {
    auto began = std::chrono::steady_clock::now();
    std::string refused;
    try {
      fn(svc, req, res);
    } catch (const refusal& r) {
      refuse(res, r.code, r.message, r.retry_after_s);
      refused = r.code;
    } catch (const store_unavailable& e) {
      refuse(res, "unavailable", "the store is unreachable; try again shortly", 1);
      refused = "unavailable";
      log_line(std::string(route) + ": " + e.what());
    } catch (const std::exception& e) {
      refuse(res, "internal", "the service failed on this request");
      refused = "internal";
      log_line(std::string(route) + " failed: " + e.what());
    }
    // Only thrown failures count as refusals. A handler that sets an error status itself, as
    // answer_run does with 422 for a rejected run, leaves this empty.
    if (!refused.empty()) {
      svc.figures.refusal(refused);
      // With the store unreachable the audit write would fail as well, so it is not tried.
      if (std::string(route) == "submit" && refused != "unavailable")
        audit_refusal(svc, req, refused);
      // An unreachable store was logged above, and rate-limited callers could flood the log.
      if (refused != "unavailable" && refused != "rate-limited") {
        log_line("refused " + std::string(route) + " from " + req.remote_addr + ": " + refused);
      }
    }
    svc.figures.request(
        route, res.status,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  };
}

// Answers a write whose script ran: waits for the replicas first, so that
// what is acknowledged survives a failover.
void answer_write(service& svc, httplib::Response& res, const write_outcome& out) {
  // These throw before the replica wait, so a write that was turned down costs no waiting. A
  // replay falls through like a first write and is answered with the code and body in its outcome.
  if (out.kind == write_outcome::conflict)
    throw refusal{"nonce-reused", "this nonce came before with another body"};
  if (out.kind == write_outcome::gone) throw refusal{"unknown-player", "no such player"};
  svc.link().wait_for_replicas(svc.config.replicas_to_wait(), svc.config.wait_timeout_ms);
  res.status = std::stoi(out.code);
  res.set_content(out.answer, "application/json");
}

// Callers must store the name returned here, which is the one check_name hands back, rather than
// the raw field of the body.
std::string checked_name(const nlohmann::json& body) {
  name_check n = check_name(string_field(body, "name"));
  if (!n.name) throw refusal{"bad-name", n.why};
  return *n.name;
}

void register_call(service& svc, const httplib::Request& req, httplib::Response& res) {
  signed_write w = check_signed_write(svc, req, "", true);
  std::string name = checked_name(w.body);
  write_outcome out = register_player(svc.link(), w.digest, w.nonce, w.public_key, name, now_ms());
  answer_write(svc, res, out);
  // Requiring done keeps a resent registration, which can carry the same 201, from being logged
  // twice.
  if (out.kind == write_outcome::done && out.code == "201")
    log_line("registered a player from " + req.remote_addr + ": " + out.answer);
}

void rename_call(service& svc, const httplib::Request& req, httplib::Response& res) {
  std::string id = req.matches[1];
  // A malformed id gets the same refusal as an unknown player, before any signature work.
  if (!is_id(id)) throw refusal{"unknown-player", "no such player"};
  signed_write w = check_signed_write(svc, req, id, false);
  std::string name = checked_name(w.body);
  answer_write(svc, res, rename_player(svc.link(), w.digest, w.nonce, id, name));
}

void delete_call(service& svc, const httplib::Request& req, httplib::Response& res) {
  std::string id = req.matches[1];
  if (!is_id(id)) throw refusal{"unknown-player", "no such player"};
  signed_write w = check_signed_write(svc, req, id, false);
  write_outcome out = delete_player(svc.link(), w.digest, w.nonce, id, w.public_key);
  answer_write(svc, res, out);
  if (out.kind == write_outcome::done) log_line("deleted player " + id + " and their rows");
}

// The reason and rank appear only when there is one; a rank of 0 means none.
nlohmann::json run_json(const std::string& run_id, const run_state& s) {
  nlohmann::json out = {{"run_id", run_id}, {"status", s.status}};
  if (!s.reason.empty()) out["reason"] = s.reason;
  if (s.rank > 0) out["rank"] = s.rank;
  return out;
}

// Checks run from the field formats to the plausibility bound, and the first failure is thrown.
// The result keeps a pointer to the board, so the board must outlive it; those from find_board
// live in a static table.
run_submission read_submission(const signed_write& w, const board_def& board) {
  run_submission run;
  run.player = w.player;
  run.board = &board;
  auto value = w.body.find("value");
  auto parsed = value == w.body.end() ? std::nullopt : parse_value(board, *value);
  if (!parsed) {
    throw refusal{"malformed", board.kind == value_kind::integer
                                   ? "\"value\" wants a whole number"
                                   : "\"value\" wants a number of seconds"};
  }
  run.value = *parsed;
  auto seconds = w.body.find("game_seconds");
  // Written as !(x > 0) rather than x <= 0 so that a NaN is refused too.
  if (seconds == w.body.end() || !seconds->is_number() || !(seconds->get<double>() > 0) ||
      !std::isfinite(seconds->get<double>())) {
    throw refusal{"malformed", "\"game_seconds\" wants a number above 0"};
  }
  run.game_seconds = seconds->get<double>();
  run.version = string_field(w.body, "version");
  if (run.version.empty() || run.version.size() > 64)
    throw refusal{"malformed", "\"version\" wants 1 to 64 characters"};
  for (char c : run.version) {
    // Space is refused as well. Bytes from 0x80 up fail whether char is signed or not: they are
    // either negative, so below 0x21, or above 0x7e.
    if (c < 0x21 || c > 0x7e) throw refusal{"malformed", "\"version\" wants printable ASCII"};
  }
  run.state = string_field(w.body, "state");
  bool hex = run.state.size() == 16;
  // The cast matters: isxdigit is undefined for negative values other than EOF, which a signed
  // char could produce.
  for (char c : run.state) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
  if (!hex) throw refusal{"malformed", "\"state\" wants 16 hex digits"};
  auto recording = base64_decode(string_field(w.body, "recording"));
  if (!recording || recording->empty())
    throw refusal{"malformed", "\"recording\" wants base64 of the gzip'd recording"};
  run.recording_gz = std::move(*recording);
  // A day is far beyond any run; beyond it the bounds below mean nothing.
  if (run.game_seconds > 86400) throw refusal{"implausible", "a run is not longer than a day"};
  // On a board with the shooter bound, a 1 s run has floor(1 / 0.3) + 1 = 4 shots worth at most 75
  // each, so 300 passes and 301 is refused.
  std::string why = implausible(board, run.value.number, run.game_seconds);
  if (!why.empty()) throw refusal{"implausible", why};
  return run;
}

// Works only on routes whose first capture is the board's name.
const board_def& board_named(const httplib::Request& req) {
  const board_def* board = find_board(req.matches[1]);
  if (board == nullptr)
    throw refusal{"no-such-board", "there is no board '" + std::string(req.matches[1]) + "'"};
  return *board;
}

// A rejected run is answered 422 with its usual fields plus an error, a run still checking 202,
// and any other status 200.
void answer_run(httplib::Response& res, const std::string& run_id, const run_state& s) {
  nlohmann::json body = run_json(run_id, s);
  if (s.status == "rejected") {
    body["error"] = "verification-failed";
    body["message"] = "the replay did not reach this run's claim (" + s.reason + ")";
    answer_json(res, 422, body);
  } else {
    answer_json(res, s.status == "checking" ? 202 : 200, body);
  }
}

void submit_call(service& svc, const httplib::Request& req, httplib::Response& res) {
  const board_def& board = board_named(req);
  signed_write w = check_signed_write(svc, req, "", false, true);
  run_submission run;
  try {
    run = read_submission(w, board);
  } catch (const refusal&) {
    // The signature check may have left the player checks to submit_run, which a bad body never
    // reaches, so they are finished here. If that throws, its refusal replaces the one about the
    // body.
    finish_left_checks(svc, w);
    throw;
  }
  submit_checks checks;
  // When nothing was left over, the checks keep their defaults.
  if (w.left_to_write) {
    checks.player_alive = true;
    checks.player_rate = svc.config.player_rate;
    checks.player_burst = svc.config.player_burst;
  }
  // The random id is only a proposal: the id answered comes from the outcome, so a resend can name
  // the run it first created. The replica count goes into this call, so no separate wait follows
  // as in answer_write.
  write_outcome out = submit_run(svc.submissions, svc.config.replicas_to_wait(), w.digest, w.nonce,
                                 random_hex(16), run, now_ms(), checks);
  if (out.kind == write_outcome::limited) refuse_if_limited(out.wait_ms, true);
  if (out.kind == write_outcome::gone) throw refusal{"unknown-player", "this player was deleted"};
  if (out.kind == write_outcome::conflict)
    throw refusal{"nonce-reused", "this nonce came before with another body"};
  std::string run_id = out.answer;
  // A new run is checking; a resend learns where its run stands now.
  run_state s;
  if (out.kind == write_outcome::replay) s = find_run(svc.link(), run_id);
  // Covers a new run, which is not looked up, and also a replay whose run is not found: both are
  // answered 202.
  if (!s.found) s.status = "checking";
  answer_run(res, run_id, s);
  if (out.kind == write_outcome::done) {
    log_line("run " + run_id + " on " + board.name + " by " + run.player + " queued for checking");
  }
}

void run_call(service& svc, const httplib::Request& req, httplib::Response& res) {
  std::string id = req.matches[1];
  // A malformed id skips the store and ends in the same 404 as an unknown one.
  run_state s = is_id(id) ? find_run(svc.link(), id) : run_state{};
  if (!s.found) throw refusal{"no-such-run", "there is no run '" + id + "'"};
  // Reading a rejected run is still a 200, unlike resubmitting it, because the read itself
  // succeeded.
  answer_json(res, 200, run_json(id, s));
}

int int_param(const httplib::Request& req, const char* name, int fallback, int lo, int hi) {
  if (!req.has_param(name)) return fallback;
  std::string text = req.get_param_value(name);
  int v = 0;
  // Five digits at most, with no sign, keep stoi within int: the largest text it can get is 99999.
  // Leading zeros pass, so "010" reads as 10.
  bool ok = !text.empty() && text.size() < 6;
  for (char c : text) ok = ok && c >= '0' && c <= '9';
  if (ok) v = std::stoi(text);
  if (!ok || v < lo || v > hi) {
    throw refusal{"malformed", std::string(name) + " wants a whole number from " +
                                   std::to_string(lo) + " to " + std::to_string(hi)};
  }
  return v;
}

std::string window_of(const httplib::Request& req, const board_def& board) {
  std::string text = req.has_param("window") ? req.get_param_value("window") : "all";
  auto w = parse_window(text);
  if (!w) throw refusal{"malformed", "window wants all, week or day"};
  if (!board.windows && *w != window::all) {
    throw refusal{"malformed", std::string("board ") + board.name + " keeps only window=all"};
  }
  // The tag is taken at the time of the read, in UTC, so a day board asked for just after midnight
  // UTC already shows the new day.
  return window_tag(*w, now_ms());
}

// A board read, from the read cache when it was asked a moment ago.
void answer_rows(service& svc, httplib::Response& res, const std::string& key,
                 const std::function<nlohmann::json()>& read) {
  // The key must name everything that shapes the body, or one request would be given another's
  // rows. If the read throws, nothing is cached.
  std::optional<std::string> body = svc.reads.get(key);
  if (!body) {
    body = read().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    svc.reads.put(key, *body);
  }
  res.status = 200;
  res.set_content(*body, "application/json");
}

void top_call(service& svc, const httplib::Request& req, httplib::Response& res) {
  const board_def& board = board_named(req);
  std::string tag = window_of(req, board);
  int n = int_param(req, "top", 10, 1, 100);
  // Built from the parsed count and the dated tag: top=010 and top=10 share an entry, and a new
  // day or week starts a fresh one.
  answer_rows(svc, res, "top " + board.name + " " + tag + " " + std::to_string(n),
              [&] { return top_rows(svc.link(), board, tag, n); });
}

void around_call(service& svc, const httplib::Request& req, httplib::Response& res) {
  const board_def& board = board_named(req);
  std::string tag = window_of(req, board);
  int k = int_param(req, "n", 5, 0, 50);
  std::string player = req.matches[2];
  // A malformed player id is answered with no rows rather than refused, and such text stays out of
  // the cache keys.
  if (!is_id(player)) {
    answer_json(res, 200, {{"rows", nlohmann::json::array()}});
    return;
  }
  answer_rows(svc, res, "around " + board.name + " " + tag + " " + player + " " + std::to_string(k),
              [&] { return rows_around(svc.link(), board, tag, player, k); });
}

void health_call(service& svc, const httplib::Request&, httplib::Response& res) {
  reply r = svc.link().command({"PING"});
  // An error reply to the ping is thrown as an unreachable store, so guarded answers 503 for it
  // too.
  if (is_error(r)) throw store_unavailable("the store answered " + text_of(r.get()));
  answer_json(res, 200, {{"status", "ok"}});
}

void metrics_call(service& svc, const httplib::Request&, httplib::Response& res) {
  // Stays -1 when the store is unreachable, so the figures can still be served then.
  long long length = -1;
  try {
    length = queue_length(svc.link());
  } catch (const store_unavailable&) {
  }
  res.status = 200;
  res.set_content(svc.figures.text(length), "text/plain; version=0.0.4");
}

}  // namespace

void mount_routes(httplib::Server& server, service& svc) {
  // Each capture takes one path segment, so the plain board route does not also match the longer
  // runs and around paths. Captures are numbered from 1 in path order, which is why around_call
  // finds the player in match 2.
  const std::string board = "([^/?]+)";
  const std::string id = "([^/?]+)";
  server.Post("/v1/players", guarded(svc, "register", register_call));
  server.Put("/v1/players/" + id + "/name", guarded(svc, "rename", rename_call));
  server.Delete("/v1/players/" + id, guarded(svc, "delete", delete_call));
  server.Post("/v1/boards/" + board + "/runs", guarded(svc, "submit", submit_call));
  server.Get("/v1/runs/" + id, guarded(svc, "run", run_call));
  server.Get("/v1/boards/" + board, guarded(svc, "top", top_call));
  server.Get("/v1/boards/" + board + "/around/" + id, guarded(svc, "around", around_call));
  server.Get("/healthz", guarded(svc, "healthz", health_call));
  server.Get("/metrics", guarded(svc, "metrics", metrics_call));
}

}  // namespace rankd
