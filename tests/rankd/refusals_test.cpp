// One table of hostile requests, each refused with its status and reason;
// none of them leaves a row on a board. Limits and an unreachable store
// have their own servers.
#include <hiredis/hiredis.h>

#include <future>
#include <map>

#include "service.h"
#include "service_fixture.h"

namespace rankd_test {
namespace {

// One row of the table: send makes the request, and the answer's status and "error" field must
// equal the row's. what only labels a failure, so that the row at fault can be told from the
// others.
struct hostile {
  const char* what;
  // me has joined before the first row runs; stranger has a key but has never joined, so a row can
  // pair one's id with the other's signature.
  std::function<answer(player_client& me, player_client& stranger)> send;
  int status;
  const char* error;
};

// The nonce is drawn anew on each call, so no row can pass for a resend of an earlier one. Two
// calls with the same arguments therefore give different bodies.
nlohmann::json run(const nlohmann::json& value, double seconds) {
  return player_client::run_body(value, seconds, fresh_nonce());
}

// body is a copy, so the caller's value is left alone. The field is replaced if it exists and
// added if not: with(run(10, 30), "time", "now") changes the time and leaves the rest of a good
// run as it was.
nlohmann::json with(nlohmann::json body, const char* field, const nlohmann::json& value) {
  body[field] = value;
  return body;
}

nlohmann::json without(nlohmann::json body, const char* field) {
  body.erase(field);
  return body;
}

const std::string runs = "/v1/boards/shooter/runs";

// Takes text rather than a json value, for bodies that a json value could not hold, such as "{not
// json".
answer signed_raw(player_client& p, const std::string& path, const std::string& body) {
  return p.call("POST", path, body);
}

// Apart from the name, the fields are the stranger's real key, a new nonce and the present time,
// so the name is the one thing left to refuse.
answer join_named(player_client& stranger, const std::string& name) {
  return stranger.call("POST", "/v1/players",
                       nlohmann::json{{"public_key", stranger.public_key},
                                      {"name", name},
                                      {"nonce", fresh_nonce()},
                                      {"time", now_s()}});
}

// Built on the first call and kept for the whole process. The rows run in order against one server
// and share both clients. Each join in the table must be refused: if one succeeded, the stranger
// would be a known player for the rows after it. A new row that posts a run may also change the
// audit counts checked at the end of the test.
const std::vector<hostile>& hostile_requests() {
  static const std::vector<hostile> table = {
      {"not JSON", [](auto& me, auto&) { return signed_raw(me, runs, "{not json"); }, 400,
       "malformed"},
      {"a JSON array", [](auto& me, auto&) { return signed_raw(me, runs, "[1,2]"); }, 400,
       "malformed"},
      {"arrays nested 100,000 deep",
       [](auto& me, auto&) {
         // 200,000 bytes in all, under the limit of 256 KiB (262,144), so the refusal is for the
         // nesting and not a 413 for size.
         return signed_raw(me, runs, std::string(100000, '[') + std::string(100000, ']'));
       },
       400, "malformed"},
      {"a value beyond a double",
       [](auto& me, auto&) {
         // dump() puts no space after the colon, so the text holds exactly "value":10, which is
         // the 10 characters replaced. The number is written in as text because 1e999 is past the
         // largest double, about 1.8e308.
         std::string body = run(10, 30).dump();
         return signed_raw(me, runs,
                           body.replace(body.find("\"value\":10"), 10, "\"value\":1e999"));
       },
       400, "malformed"},
      {"no nonce",
       [](auto& me, auto&) { return me.call("POST", runs, without(run(10, 30), "nonce")); }, 400,
       "malformed"},
      {"a short nonce",
       [](auto& me, auto&) { return me.call("POST", runs, with(run(10, 30), "nonce", "abc")); },
       400, "malformed"},
      {"time as text",
       [](auto& me, auto&) { return me.call("POST", runs, with(run(10, 30), "time", "now")); }, 400,
       "malformed"},
      {"value as text", [](auto& me, auto&) { return me.call("POST", runs, run("10", 30)); }, 400,
       "malformed"},
      {"a fraction on an integer board",
       [](auto& me, auto&) { return me.call("POST", runs, run(10.5, 30)); }, 400, "malformed"},
      {"no game time",
       [](auto& me, auto&) { return me.call("POST", runs, with(run(10, 30), "game_seconds", 0)); },
       400, "malformed"},
      {"a state that is not hex",
       [](auto& me, auto&) {
         return me.call("POST", runs, with(run(10, 30), "state", "not-hex-digits!!"));
       },
       400, "malformed"},
      {"a recording that is not base64",
       [](auto& me, auto&) { return me.call("POST", runs, with(run(10, 30), "recording", "***")); },
       400, "malformed"},
      {"no signature",
       [](auto& me, auto&) {
         return me.raw("POST", runs, run(10, 30).dump(), {{"X-Alif-Player", me.id}});
       },
       401, "bad-signature"},
      {"signed by another key",
       [](auto& me, auto& stranger) {
         // Dumped once and kept, because the signature must cover the very bytes that are sent; a
         // second run() would carry another nonce. The signature is then well formed and matches
         // the body, and only its key is wrong.
         std::string body = run(10, 30).dump();
         return me.raw(
             "POST", runs, body,
             {{"X-Alif-Player", me.id}, {"X-Alif-Signature", stranger.sign("POST", runs, body)}});
       },
       401, "bad-signature"},
      {"signed for another path",
       [](auto& me, auto&) {
         // Right player, key and body: the signature is made for the practice board and sent to
         // the shooter board, so it fails only because the path is part of what is signed.
         std::string body = run(10, 30).dump();
         return me.raw("POST", runs, body,
                       {{"X-Alif-Player", me.id},
                        {"X-Alif-Signature", me.sign("POST", "/v1/boards/practice/runs", body)}});
       },
       401, "bad-signature"},
      {"a signature that is not base64",
       [](auto& me, auto&) {
         return me.raw("POST", runs, run(10, 30).dump(),
                       {{"X-Alif-Player", me.id}, {"X-Alif-Signature", "%%%"}});
       },
       401, "bad-signature"},
      {"nobody named",
       [](auto&, auto& stranger) { return stranger.call("POST", runs, run(10, 30)); }, 401,
       "unknown-player"},
      {"an unknown player",
       [](auto&, auto& stranger) {
         // The id is random, so no player is stored under it. The expected reason is
         // unknown-player and not bad-signature, although the request is signed.
         std::string body = run(10, 30).dump();
         return stranger.raw("POST", runs, body,
                             {{"X-Alif-Player", rankd::random_hex(16)},
                              {"X-Alif-Signature", stranger.sign("POST", runs, body)}});
       },
       401, "unknown-player"},
      {"an hour old",
       [](auto& me, auto&) {
         // The time is changed before call gets the body, so the signature covers the old time and
         // staleness is the only thing wrong.
         return me.call("POST", runs, with(run(10, 30), "time", now_s() - 3600));
       },
       401, "stale-time"},
      {"an hour ahead",
       [](auto& me, auto&) {
         return me.call("POST", runs, with(run(10, 30), "time", now_s() + 3600));
       },
       401, "stale-time"},
      {"over 256 KiB",
       [](auto& me, auto&) {
         // 300 * 1024 is 307,200 characters against a limit of 262,144. A run of 'A' is valid
         // base64, so the size is the only ground for refusal.
         return me.call("POST", runs, with(run(10, 30), "recording", std::string(300 * 1024, 'A')));
       },
       413, "too-large"},
      {"a chunked body of 300 KiB",
       [](auto& me, auto&) {
         // As long as the recording in the row above, but declared as chunked: the answer is 400
         // malformed, not the 413 that the other gets for its size.
         return me.raw("POST", runs, std::string(300 * 1024, 'a'),
                       {{"X-Alif-Player", me.id}, {"Transfer-Encoding", "chunked"}});
       },
       400, "malformed"},
      {"a shooter score no run that short reaches",
       [](auto& me, auto&) { return me.call("POST", runs, run(100000, 10)); }, 422, "implausible"},
      {"a negative shooter score",
       [](auto& me, auto&) { return me.call("POST", runs, run(-5, 10)); }, 422, "implausible"},
      {"a practice cleared in 2 s",
       [](auto& me, auto&) { return me.call("POST", "/v1/boards/practice/runs", run(2.0, 30)); },
       422, "implausible"},
      {"a practice time longer than its run",
       [](auto& me, auto&) { return me.call("POST", "/v1/boards/practice/runs", run(40.0, 20)); },
       422, "implausible"},
      {"a fare no run that short earns",
       [](auto& me, auto&) { return me.call("POST", "/v1/boards/ginza/runs", run(1e12, 10)); }, 422,
       "implausible"},
      {"a board that does not exist",
       [](auto& me, auto&) { return me.call("POST", "/v1/boards/moon/runs", run(10, 30)); }, 404,
       "no-such-board"},
      {"a run that does not exist",
       [](auto& me, auto&) { return me.get("/v1/runs/" + rankd::random_hex(16)); }, 404,
       "no-such-run"},
      {"a run id that is a path", [](auto& me, auto&) { return me.get("/v1/runs/..%2f..%2fetc"); },
       404, "no-such-call"},
      {"top over 100", [](auto& me, auto&) { return me.get("/v1/boards/shooter?top=1000"); }, 400,
       "malformed"},
      {"a window that does not exist",
       [](auto& me, auto&) { return me.get("/v1/boards/shooter?window=year"); }, 400, "malformed"},
      {"a week of board 0", [](auto& me, auto&) { return me.get("/v1/boards/0?window=week"); }, 400,
       "malformed"},
      {"an empty name", [](auto&, auto& stranger) { return join_named(stranger, ""); }, 422,
       "bad-name"},
      {"a name of spaces", [](auto&, auto& stranger) { return join_named(stranger, "   "); }, 422,
       "bad-name"},
      {"a name of 17 characters",
       [](auto&, auto& stranger) { return join_named(stranger, "abcdefghijklmnopq"); }, 422,
       "bad-name"},
      {"a control character", [](auto&, auto& stranger) { return join_named(stranger, "Sam\x07"); },
       422, "bad-name"},
      {"a bidi override",
       [](auto&, auto& stranger) { return join_named(stranger, "Sam\u202Emaxe"); }, 422,
       "bad-name"},
      {"a key that is not 32 bytes",
       [](auto&, auto& stranger) {
         // "AAAA" is good base64 but decodes to three bytes, so it is the length of the key that
         // is refused, not its encoding.
         nlohmann::json body = {
             {"public_key", "AAAA"}, {"name", "Sam"}, {"nonce", fresh_nonce()}, {"time", now_s()}};
         return stranger.call("POST", "/v1/players", body);
       },
       400, "malformed"},
      {"renaming another player",
       [](auto& me, auto& stranger) {
         // The path and the player header both name me, so they agree with each other; only the
         // signature, made with the stranger's key, shows that someone else is asking.
         std::string path = "/v1/players/" + me.id + "/name";
         std::string body =
             nlohmann::json{{"name", "Thief"}, {"nonce", fresh_nonce()}, {"time", now_s()}}.dump();
         return stranger.raw(
             "PUT", path, body,
             {{"X-Alif-Player", me.id}, {"X-Alif-Signature", stranger.sign("PUT", path, body)}});
       },
       401, "bad-signature"},
      {"deleting another player",
       [](auto& me, auto& stranger) {
         // The same mismatch as in the renaming row. The nonce and time travel in the body of the
         // DELETE too, and the signature covers them.
         std::string path = "/v1/players/" + me.id;
         std::string body = nlohmann::json{{"nonce", fresh_nonce()}, {"time", now_s()}}.dump();
         return stranger.raw(
             "DELETE", path, body,
             {{"X-Alif-Player", me.id}, {"X-Alif-Signature", stranger.sign("DELETE", path, body)}});
       },
       401, "bad-signature"},
  };
  return table;
}

TEST_F(service_test, every_hostile_request_is_refused_with_its_reason_and_leaves_no_row) {
  player_client me = player("Me");
  // Only constructed, never joined: it has a key pair but no stored player.
  player_client stranger(rankd->port());
  for (const auto& row : hostile_requests()) {
    answer a = row.send(me, stranger);
    EXPECT_EQ(a.status, row.status) << row.what << ": " << a.body.dump();
    // A missing "error" reads as an empty string, so the row fails with its label and the loop
    // goes on to the next one.
    EXPECT_EQ(a.body.value("error", ""), row.error) << row.what << ": " << a.body.dump();
    EXPECT_FALSE(a.body.value("message", "").empty()) << row.what;
  }
  for (const char* board : {"shooter", "practice", "ginza", "0"}) {
    EXPECT_EQ(me.get(std::string("/v1/boards/") + board).body["rows"].size(), 0u) << board;
  }
  // The player was not renamed by the stranger, nor deleted.
  EXPECT_TRUE(accepted(me.submit("shooter", 10, 30)));

  // Every refused submission is in the audit stream with its reason, as is the accepted one.
  rankd::settings s;
  // A second connection to the test's own Redis, so the audit stream is read directly and not
  // through rankd.
  s.redis = {"127.0.0.1", redis->port()};
  rankd::service store(s);
  // "-" and "+" span the whole stream, oldest entry first. The nested elements belong to this
  // reply, so audit must outlive the pointers taken from it below.
  rankd::reply audit = store.link().command({"XRANGE", rankd::audit_key, "-", "+"});
  std::map<std::string, int> events;
  for (std::size_t i = 0; i < rankd::size_of(audit.get()); ++i) {
    // Each stream entry is a pair of its id and a flat list of names and values; element 1 is that
    // list.
    const redisReply* fields = rankd::element(rankd::element(audit.get(), i), 1);
    std::string event, reason;
    // Steps over name and value together. Testing f + 1 keeps the value's index in range and makes
    // an empty list end at once.
    for (std::size_t f = 0; f + 1 < rankd::size_of(fields); f += 2) {
      std::string name = rankd::text_of(rankd::element(fields, f));
      if (name == "event") event = rankd::text_of(rankd::element(fields, f + 1));
      if (name == "reason") reason = rankd::text_of(rankd::element(fields, f + 1));
    }
    // The key is the event, then a space and the reason if there is one: "refused stale-time", but
    // plain "accepted".
    ++events[event + (reason.empty() ? "" : " " + reason)];
  }
  // Only the keys named here are compared, so other events in the stream do not matter. A key that
  // never occurred reads as 0 and fails its check.
  EXPECT_EQ(events["accepted"], 1);
  EXPECT_EQ(events["refused implausible"], 5);
  // Six rows are answered with bad-signature, but the rename and the deletion are not submissions,
  // which leaves four.
  EXPECT_EQ(events["refused bad-signature"], 4);
  EXPECT_EQ(events["refused stale-time"], 2);
  // A lower bound, unlike the counts above: the table's first twelve rows alone each post a
  // malformed run.
  EXPECT_GE(events["refused malformed"], 10);
}

// Small buckets of 2 for a player and 6 for an address. The tests count on neither bucket
// regaining a token while they run, hence the low rates.
class limited_service_test : public service_test {
 protected:
  // Replaces the fixture's options and does not add to them, so its --workers and --reclaim-after
  // are not passed here.
  std::vector<std::string> rankd_options() const override {
    return {"--player-burst", "2",    "--player-rate",   "0.01", "--address-burst", "6",
            "--address-rate", "0.01", "--read-cache-ms", "0"};
  }
};

TEST_F(limited_service_test,
       a_player_and_an_address_past_their_buckets_are_told_when_to_come_back) {
  player_client me = player("Me");
  EXPECT_TRUE(accepted(me.submit("shooter", 10, 30)));
  EXPECT_TRUE(accepted(me.submit("shooter", 11, 30)));
  // 12 in 30 s is as plausible as the two runs before it, so only the player's empty bucket of 2
  // can refuse it.
  answer third = me.submit("shooter", 12, 30);
  EXPECT_EQ(third.status, 429);
  EXPECT_EQ(third.body.value("error", ""), "rate-limited");
  // std::stoi throws on an empty string; putting "0" in its place turns a missing header into a
  // failed check.
  EXPECT_GE(std::stoi(third.retry_after.empty() ? "0" : third.retry_after), 1);
  // The address has spent 4 of its 6 (join and three submissions): bad
  // signatures still cost their token, and then it is refused before them.
  player_client stranger(rankd->port());
  // These requests name me, whose own bucket is already empty, yet the first two answer 401: the
  // signature is judged before the player's bucket. Both clients come from the loopback address
  // and so draw on one address bucket, 4 + 2 = 6, and the third finds it empty.
  std::vector<int> statuses;
  for (int i = 0; i < 3; ++i) {
    std::string body = run(10, 30).dump();
    statuses.push_back(stranger
                           .raw("POST", runs, body,
                                {{"X-Alif-Player", me.id},
                                 {"X-Alif-Signature", stranger.sign("POST", runs, body)}})
                           .status);
  }
  EXPECT_EQ(statuses, (std::vector<int>{401, 401, 429}));
}

TEST_F(limited_service_test, a_player_past_their_bucket_is_limited_before_the_body_is_judged) {
  player_client me = player("Me");
  EXPECT_TRUE(accepted(me.submit("shooter", 10, 30)));
  EXPECT_TRUE(accepted(me.submit("shooter", 11, 30)));
  // Signed, but a value no run of 30 s reaches: the empty bucket answers first.
  answer implausible = me.submit("shooter", 100000, 30);
  EXPECT_EQ(implausible.body.value("error", ""), "rate-limited") << implausible.body.dump();
}

// A store with no replica, while rankd waits for one: nothing is acknowledged.
class no_replica_service_test : public service_test {
 protected:
  // The fixture's Redis has no replica, so a wait for one can only run out, here after 50 ms.
  std::vector<std::string> rankd_options() const override {
    return {"--wait-replicas", "1", "--wait-timeout-ms", "50"};
  }
};

TEST_F(no_replica_service_test, a_submission_no_replica_took_is_never_acknowledged) {
  // Joining would wait for the replica too: the players are put in the store.
  rankd::settings s;
  s.redis = {"127.0.0.1", redis->port()};
  rankd::service store(s);
  std::vector<std::unique_ptr<player_client>> players;
  for (int i = 0; i < 8; ++i) {
    players.push_back(std::make_unique<player_client>(rankd->port()));
    players.back()->id = rankd::random_hex(16);
    // Stores the public key under the id set just above, so that rankd can check the signature.
    // Without it the submissions would be refused as coming from unknown players and never reach
    // the wait.
    store.link().command({"HSET", rankd::player_key(players.back()->id), "name", "P", "key",
                          players.back()->public_key});
  }
  // Side by side, so that they share batches under one WAIT.
  std::vector<std::future<answer>> sends;
  for (auto& p : players) {
    // std::launch::async gives each send a thread of its own; the default policy may put the call
    // off until get(), which would send them one by one. Capturing p by reference holds because
    // the vector no longer changes and the futures, declared later, are destroyed first.
    sends.push_back(std::async(std::launch::async, [&p] { return p->submit("shooter", 10, 30); }));
  }
  for (auto& s : sends) {
    answer a = s.get();
    EXPECT_EQ(a.status, 503) << a.body.dump();
    EXPECT_EQ(a.body.value("error", ""), "unavailable");
  }
}

TEST_F(service_test, while_the_store_is_gone_the_service_says_unavailable_and_recovers_by_itself) {
  player_client me = player("Me");
  answer kept = me.submit("shooter", 50, 30);
  ASSERT_TRUE(accepted(kept));
  // Lets the first run leave "checking" before the store goes away, so that no replay of it is
  // pending during the outage.
  settled(me, kept.body.value("run_id", ""));

  // Only Redis stops. The rankd process runs on throughout, so it has to find the store again
  // without a restart.
  redis->stop();
  answer health = me.get("/healthz");
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.retry_after, "1");
  answer refused = me.submit("shooter", 60, 30);
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body.value("error", ""), "unavailable");
  EXPECT_EQ(me.get("/v1/boards/shooter").status, 503);

  redis->start();  // the same folder: its AOF brings the rows back
  // rankd may need a moment to reconnect, so its health is polled for up to ten seconds before the
  // board is read.
  EXPECT_TRUE(
      wait_until([&] { return me.get("/healthz").status == 200; }, std::chrono::seconds(10)));
  answer top = me.get("/v1/boards/shooter");
  ASSERT_EQ(top.body["rows"].size(), 1u);
  // Still 50: the refused 60 would have been the better score, so it would show here if any of it
  // had been kept.
  EXPECT_EQ(top.body["rows"][0]["value"], 50);
  answer later = me.submit("shooter", 70, 30);
  EXPECT_TRUE(accepted(later));
  // Reaching "unverified" shows that the settling of runs has recovered too, not just the taking
  // of them.
  EXPECT_EQ(settled(me, later.body.value("run_id", "")).body.value("status", ""), "unverified");
}

}  // namespace
}  // namespace rankd_test
