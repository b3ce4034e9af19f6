// The online client over a scripted transport: what it sends, how it waits
// and retries, what it keeps of a refusal, and that a resend is the same
// request; the desktop identity's key file and signatures.
#include "platform/online/online_ranking.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "kit/temp_folder.h"
#include "platform/online/wire.h"
#include "platform/online_desktop/sodium_identity.h"
#include "platform/store/data_folder.h"

namespace {

using namespace engine;

// Calls are kept until the test answers them.
struct scripted_transport final : ranking_transport {
  // A request held together with the callback that waits for its answer.
  struct pending {
    http_request request;
    std::function<void(const http_answer&)> done;
  };
  // Borrowed from the fixture, whose deque outlives the client, so a test can still read the
  // requests after the client is gone.
  std::deque<pending>* calls;
  std::deque<std::pair<std::function<void(const http_answer&)>, http_answer>> ready;
  explicit scripted_transport(std::deque<pending>* c) : calls(c) {}
  // Only records the call. Nothing is answered from inside it, so the client sees an answer when
  // the test calls reply() and not before.
  void call(const std::string&, http_request r,
            std::function<void(const http_answer&)> done) override {
    calls->push_back({std::move(r), std::move(done)});
  }
  void deliver() override {}
  int in_flight() const override { return static_cast<int>(calls->size()); }
};

// An identity that is ready at once and signs before sign() returns. Its signature is just the
// length of the signed bytes, which lets a test work out the expected header without any keys.
struct plain_identity final : install_identity {
  bool ready(std::string&) override { return true; }
  std::string public_key() const override { return "cHVibGlj"; }
  void sign(const std::string& bytes, std::function<void(const std::string&)> done) override {
    done("sig:" + std::to_string(bytes.size()));
  }
  void forget() override {}
};

// Status 0 stands for no answer at all and is the one case that carries an error text. A
// retry_after of -1 means the service named no wait.
http_answer answer(int status, const std::string& body = "{}", double retry_after = -1) {
  return {status, body, retry_after, status ? "" : "connection refused"};
}

class client : public ::testing::Test {
 protected:
  // The client's monotonic clock in seconds. It moves only when a test adds to it, so the delays
  // are checked without waiting.
  double now = 1000.0;
  std::deque<scripted_transport::pending> calls;
  std::unique_ptr<online_ranking> make(
      std::unique_ptr<outbox_store> outbox = make_memory_outbox_store()) {
    online_options o;
    o.url = "http://127.0.0.1:1";
    o.version = "0.1.0";
    // The wall clock is separate from the monotonic one and stands still, so the time in a body is
    // known beforehand.
    o.clock = [] { return std::int64_t{1767225600}; };
    o.monotonic = [this] { return now; };
    o.jitter = [] { return 1.0; };  // the whole delay
    o.player_name = [] { return std::string("Alif"); };
    return std::make_unique<online_ranking>(
        o, std::move(outbox), std::make_unique<scripted_transport>(&calls),
        std::make_unique<plain_identity>(), [](const std::string&) {});
  }
  // Answers the oldest call.
  http_request reply(const http_answer& a) {
    // The call leaves the queue before its callback runs, because the callback may queue another
    // one. Moving it out also keeps the request alive to be returned.
    auto c = std::move(calls.front());
    calls.pop_front();
    c.done(a);
    return c.request;
  }
  // A send made: the first registers the install, then the run's call is out.
  void submitted(online_ranking& o, const run_claim_out& c) {
    // Leaves exactly one call open, the run itself. On a new client the first call is the
    // registration; once that is answered, a tick is needed to send the run.
    o.submit(c);
    ASSERT_EQ(calls.size(), 1u);
    if (calls.front().request.path == "/v1/players") {
      reply(answer(201, R"({"player_id":"p1"})"));
      o.tick(0);
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().request.path, "/v1/boards/" + c.board + "/runs");
  }
  // The value is passed as text and appears in the body as a bare number. The last two fields are
  // the state and the raw recording, which the body carries in base64.
  static run_claim_out claim(const std::string& value = "250") {
    return {"shooter", value, 100.5, "00ff00ff00ff00ff", "gz"};
  }
};

TEST_F(client, registers_once_then_sends_a_signed_body_with_nonce_time_and_state) {
  auto o = make();
  o->submit(claim());
  const http_request reg = calls.front().request;
  EXPECT_NE(reg.body.find(R"("public_key":"cHVibGlj","name":"Alif")"), std::string::npos)
      << reg.body;
  reply(answer(201, R"({"player_id":"p1"})"));
  o->tick(0);
  ASSERT_EQ(calls.size(), 1u);
  const http_request& run = calls.front().request;
  EXPECT_EQ(run.method, "POST");
  EXPECT_EQ(run.path, "/v1/boards/shooter/runs");
  // rfind from position 0 is a prefix test. It fixes the order of the fields and the three
  // decimals of game_seconds, and stops at the nonce, whose value the test cannot know.
  EXPECT_EQ(
      run.body.rfind(
          R"({"value":250,"game_seconds":100.500,"version":"0.1.0","recording":"Z3o=","state":"00ff00ff00ff00ff","nonce":")",
          0),
      0u)
      << run.body;
  EXPECT_NE(run.body.find(R"(","time":1767225600})"), std::string::npos);
  const auto has = [&](const char* name, const std::string& value) {
    for (const auto& [n, v] : run.headers)
      if (n == name) return v == value;
    return false;
  };
  EXPECT_TRUE(has("X-Alif-Player", "p1"));
  // The length is computed again from method, path and body, so a signature over other bytes shows
  // unless they happen to be equally long.
  EXPECT_TRUE(has("X-Alif-Signature",
                  "sig:" + std::to_string(wire::signed_bytes("POST", run.path, run.body).size())));
}

TEST_F(client, a_refusal_for_good_ends_the_send_with_its_reason) {
  // Each row is an answer that must not be retried. The last has a body that is not JSON, so the
  // reason falls back on the status number.
  const struct {
    int status;
    const char* body;
    const char* reason;
  } cases[] = {
      {400, R"({"error":"malformed","message":"x"})", "malformed"},
      {401, R"({"error":"bad-signature","message":"x"})", "bad-signature"},
      {409, R"({"error":"nonce-reused","message":"x"})", "nonce-reused"},
      {413, R"({"error":"too-large","message":"x"})", "too-large"},
      {422, R"({"error":"implausible","message":"x"})", "implausible"},
      {422, "not json", "status 422"},
  };
  for (const auto& c : cases) {
    // Every row gets a new client with an empty outbox, so each one registers again and holds a
    // single send.
    calls.clear();
    auto o = make();
    submitted(*o, claim());
    reply(answer(c.status, c.body));
    // An hour is far beyond the delays seen in these tests, so an empty queue means the send was
    // given up and is not merely waiting.
    now += 3600;
    o->tick(0);
    EXPECT_TRUE(calls.empty()) << c.status << ": never sent again";
    ASSERT_EQ(o->sends().size(), 1u);
    EXPECT_EQ(o->sends()[0].state, send_state::rejected) << c.status;
    EXPECT_EQ(o->sends()[0].reason, c.reason);
  }
}

TEST_F(client, unreachable_and_busy_answers_are_retried_with_backoff_honouring_retry_after) {
  auto o = make();
  submitted(*o, claim());
  // Kept to compare with each resend: the nonce and time inside must stay the same for it to be
  // the same request.
  const std::string body = reply(answer(0)).body;  // no service
  o->tick(0);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(o->offline());
  now += 1.0;  // the first delay
  o->tick(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(reply(answer(503, R"({"error":"unavailable"})")).body, body)
      << "the same request again";
  // The delay doubles from 1 s to 2 s. At 1.9 s nothing may go out; the 0.2 s added next makes 2.1
  // s and releases it.
  now += 1.9;  // the second delay is 2 s
  o->tick(0);
  EXPECT_TRUE(calls.empty());
  now += 0.2;
  o->tick(0);
  ASSERT_EQ(calls.size(), 1u);
  // The service asks for 30 s. Nothing goes out at 29 s, and the send follows at 30.5 s.
  reply(answer(429, R"({"error":"rate-limited"})", 30));
  now += 29;
  o->tick(0);
  EXPECT_TRUE(calls.empty()) << "Retry-After is longer than the backoff";
  now += 1.5;
  o->tick(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(reply(answer(202, R"({"run_id":"r9","status":"checking"})")).body, body);
  EXPECT_FALSE(o->offline());
  EXPECT_EQ(o->sends()[0].state, send_state::checking);
  // The four answers were none, 503, 429 and 202. The polls that follow ask about the run and do
  // not resend it.
  EXPECT_EQ(o->sends()[0].attempts, 4);
  // Polled until final.
  now += 1;
  o->tick(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(reply(answer(200, R"({"status":"checking"})")).path, "/v1/runs/r9");
  now += 5;
  o->tick(0);
  reply(answer(200, R"({"status":"rejected","reason":"slowed-clock"})"));
  EXPECT_EQ(o->sends()[0].state, send_state::rejected);
  EXPECT_EQ(o->sends()[0].reason, "slowed-clock");
  // A final verdict ends the polling as well, so even an hour later nothing is asked.
  now += 3600;
  o->tick(0);
  EXPECT_TRUE(calls.empty());
}

TEST_F(client, a_stale_time_is_stamped_anew_and_the_rest_of_the_body_kept) {
  auto o = make();
  submitted(*o, claim());
  // Also a 401, like bad-signature, yet this one is not final: the error word decides, not the
  // status alone.
  const std::string first = reply(answer(401, R"({"error":"stale-time"})")).body;
  now += 10;
  o->tick(0);
  ASSERT_EQ(calls.size(), 1u);
  const std::string second = calls.front().request.body;
  // Everything ahead of the nonce must match the first body; the nonce and the time after it may
  // differ.
  const auto cut = first.find(R"(,"nonce":)");
  EXPECT_EQ(second.substr(0, cut), first.substr(0, cut));
  EXPECT_NE(second, first) << "a new nonce";
  EXPECT_EQ(o->sends()[0].state, send_state::waiting);
}

TEST_F(client, a_send_outlives_the_client_and_goes_again_byte_for_byte) {
  test_kit::temp_folder dir;
  std::string problem;
  auto folder = data_folder::open(dir.path.string(), problem);
  ASSERT_TRUE(folder) << problem;
  std::string body;
  {
    // This client lives only inside the block. The second one shares nothing with it but the
    // folder, so what it sends must have come from disk.
    auto o = make(open_outbox_store(folder, {}));
    submitted(*o, claim("7"));
    body = reply(answer(0)).body;  // killed before any answer came
  }
  calls.clear();
  auto o = make(open_outbox_store(folder, {}));
  // The clock has not moved since the failed attempt, so a new client does not sit out the delay
  // the old one had begun.
  o->tick(0);
  ASSERT_EQ(calls.size(), 1u) << "registered already: the send goes at once";
  EXPECT_EQ(calls.front().request.body, body);
  reply(answer(200, R"({"run_id":"r1","status":"verified","rank":1})"));
  ASSERT_EQ(o->sends().size(), 1u);
  EXPECT_EQ(o->sends()[0].state, send_state::verified);
}

TEST_F(client, deleting_asks_the_service_then_forgets_the_outbox_and_keeps_all_when_refused) {
  auto o = make();
  submitted(*o, claim());
  reply(answer(202, R"({"run_id":"r1","status":"checking"})"));
  std::vector<std::string> outcomes;
  auto done = [&](bool ok, const std::string& why) {
    outcomes.push_back(ok ? "deleted" : "failed: " + why);
  };
  // The request goes out at once, without a tick.
  o->delete_my_data(done);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.front().request.method, "DELETE");
  EXPECT_EQ(calls.front().request.path, "/v1/players/p1");
  // With no answer the service may still hold the data, so the client reports "offline" and keeps
  // its send.
  reply(answer(0));
  EXPECT_EQ(outcomes, std::vector<std::string>{"failed: offline"});
  EXPECT_EQ(o->sends().size(), 1u) << "nothing forgotten while the service still holds it";
  o->delete_my_data(done);
  reply(answer(200, "{}"));
  EXPECT_EQ(outcomes.back(), "deleted");
  EXPECT_TRUE(o->sends().empty());
  // The run was still being checked, so a poll would have been due by now had the send been kept.
  now += 3600;
  o->tick(0);
  EXPECT_TRUE(calls.empty()) << "no polls for forgotten sends";
}

TEST_F(client, ids_from_the_service_go_into_paths_and_headers_only_as_plain_words) {
  auto o = make();
  o->submit(claim());
  // The JSON escapes decode to a carriage return and a line feed, which in a header value would
  // begin a second header.
  reply(answer(201, R"({"player_id":"p1\r\nX-Evil: 1"})"));
  now += 10;
  o->tick(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.front().request.path, "/v1/players") << "not taken: registered again";
  reply(answer(201, R"({"player_id":"p1"})"));
  o->tick(0);
  // Put into /v1/runs/ as it stands, this id would lead to another path, so no poll may be made
  // with it.
  reply(answer(202, R"({"run_id":"../players/p1","status":"checking"})"));
  now += 3600;
  o->tick(0);
  EXPECT_TRUE(calls.empty()) << "no poll to a path the service made up";
}

TEST_F(client, a_long_name_is_cut_to_16_characters_and_a_refused_one_gives_way_to_player) {
  // Built by hand because make() always gives the short name.
  online_options o;
  o.url = "http://127.0.0.1:1";
  o.monotonic = [this] { return now; };
  o.jitter = [] { return 1.0; };
  o.player_name = [] { return std::string("ليلىليلىليلىليلىليلى"); };  // 20 letters, 40 bytes
  online_ranking c(o, make_memory_outbox_store(), std::make_unique<scripted_transport>(&calls),
                   std::make_unique<plain_identity>(), [](const std::string&) {});
  c.submit(claim());
  // The cut counts characters, not bytes: 16 of these letters take 32 bytes, and none is split.
  EXPECT_NE(calls.front().request.body.find(R"("name":"ليلىليلىليلىليلى")"), std::string::npos)
      << calls.front().request.body;
  // Unlike the 422 for a run, this one answers the registration, which is tried again under the
  // name "Player".
  reply(answer(422, R"({"error":"bad-name"})"));
  now += 10;
  c.tick(0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls.front().request.body.find(R"("name":"Player")"), std::string::npos);
}

TEST(identity, the_key_file_is_private_kept_and_signatures_verify) {
  test_kit::temp_folder dir;
  std::string problem, why;
  auto folder = data_folder::open(dir.path.string(), problem);
  ASSERT_TRUE(folder) << problem;
  std::string public_key;
  {
    // Gone at the end of the block, so the identity made later has to read its key back from the
    // file.
    auto id = make_sodium_identity(folder);
    ASSERT_TRUE(id->ready(why)) << why;
    public_key = id->public_key();
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir.path / identity_file).c_str(), &st), 0);
  // The mask drops the file type bits. 0600 lets the owner read and write and gives nobody else
  // access.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto id = make_sodium_identity(folder);
  ASSERT_TRUE(id->ready(why));
  EXPECT_EQ(id->public_key(), public_key) << "the kept key, not a new one";
  std::string signature;
  id->sign("POST\n/v1/players\n{}", [&](const std::string& s) { signature = s; });
  const auto key = wire::unbase64(public_key), sig = wire::unbase64(signature);
  ASSERT_TRUE(key && sig);
  ASSERT_EQ(key->size(), 32u);
  const std::string msg = "POST\n/v1/players\n{}";
  // libsodium returns 0 when the signature fits the message and key. Checking with the library
  // directly shows that the signature holds outside the class that made it.
  EXPECT_EQ(
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->data()),
                                  reinterpret_cast<const unsigned char*>(msg.data()), msg.size(),
                                  reinterpret_cast<const unsigned char*>(key->data())),
      0);
  id->forget();
  EXPECT_FALSE(std::filesystem::exists(dir.path / identity_file));
}

TEST(identity, a_link_in_place_of_the_key_file_is_not_followed) {
  test_kit::temp_folder dir, elsewhere;
  // The target holds 64 times the letter k, so its content is easy to recognise in a message or
  // after a change.
  const auto target = elsewhere.path / "secret";
  { std::ofstream(target) << std::string(64, 'k'); }
  std::filesystem::create_symlink(target, dir.path / identity_file);
  std::string problem, why;
  auto folder = data_folder::open(dir.path.string(), problem);
  auto id = make_sodium_identity(folder);
  EXPECT_FALSE(id->ready(why));
  // The first k in the message must be the one in "key"; an earlier one could have come from the
  // file's content.
  EXPECT_EQ(why.find('k'), why.find("key"));  // names the file, never its bytes
  std::ifstream in(target);
  // The target must also be left as it was, not overwritten with a new key through the link.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(64, 'k'));
}

TEST(wire, base64_gzip_and_addresses) {
  // Lengths 0 to 4 go through every padding case. The last string is given its length because it
  // starts with a zero byte, which would otherwise end it.
  for (const std::string& s :
       std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\0\xff", 2)})
    EXPECT_EQ(wire::unbase64(wire::base64(s)), s);
  EXPECT_EQ(wire::base64("foobar"), "Zm9vYmFy");
  // Padding is accepted only at the end, not inside the text.
  EXPECT_FALSE(wire::unbase64("Zm9=vYmF"));
  const std::string big(200000, 'a');
  EXPECT_EQ(wire::gunzip(wire::gzip(big), 1 << 20), big);
  // The limit applies to the unpacked size. 200000 equal letters pack into well under 1000 bytes,
  // so a check of the packed size would let them through.
  EXPECT_FALSE(wire::gunzip(wire::gzip(big), 1000)) << "bounded";
  EXPECT_FALSE(wire::gunzip("not gzip", 1000));
  std::string why;
  EXPECT_TRUE(wire::valid_service_url("https://rank.example:8443/base", why));
  // In turn: another scheme, no host, a user and password, a space, a query, and a port without a
  // host.
  for (const char* bad : {"ftp://x", "http://", "http://user:pw@host", "http://a b",
                          "http://host/?q=1", "https://:80"})
    EXPECT_FALSE(wire::valid_service_url(bad, why)) << bad;
}

}  // namespace
