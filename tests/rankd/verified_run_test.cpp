// A real run of the game, recorded to its end, sent through rankd and
// replayed by the game's own --verify: it stands verified on board 0, above
// an unverified row; forged copies of it (edited value, edited inputs,
// slowed clock, another version) are refused with their reasons or kept
// apart, and a forged run's resend says so.
#include <fstream>

#include "service_fixture.h"
#include "verify/gzip.h"

namespace rankd_test {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(REPLAY_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class verifying_service_test : public service_test {
 protected:
  std::vector<std::string> rankd_options() const override {
    return {
      "--game", GAME_PROGRAM, "--assets", std::string(BUILD_DIR) + "/assets", "--read-cache-ms",
          "0", "--verify-timeout", "60", "--verify-memory-mb", "65536", "--workers", "2",
#if defined(__SANITIZE_ADDRESS__)
          // A sanitized game reserves terabytes of address space, more than any
          // memory limit allows; the sandbox itself is tested in rankd_verify_test.
          "--sandbox", "off",
#endif
    };
  }
  // The shooter fixture's run, to its end: 46 under "Time" (board 0).
  nlohmann::json real_run(const nlohmann::json& value) {
    nlohmann::json body = player_client::run_body(value, 100.885, fresh_nonce());
    body["state"] = fixture("shooter_over.state").substr(6, 16);  // "state HEX16"
    body["recording"] = rankd::base64_encode(rankd::gzip(fixture("shooter_over.rec")));
    return body;
  }
};

TEST_F(verifying_service_test, a_real_run_is_verified_and_forgeries_are_refused) {
  player_client early = player("Early");
  answer guess =
      early.submit("0", 900, 100.885);  // no real recording: refused or unverified, never above
  ASSERT_TRUE(accepted(guess));
  settled(early, guess.body.value("run_id", ""));

  struct row {
    const char* player;
    std::function<void(nlohmann::json&)> forge;
    const char* status;
    const char* reason;
  };
  std::string edited = fixture("shooter_over.rec");
  edited[edited.size() / 2] ^= 0x01;
  const row rows[] = {
      {"Honest", [](nlohmann::json&) {}, "verified", ""},
      {"Forger", [](nlohmann::json& b) { b["value"] = 47; }, "rejected", "value-mismatch"},
      {"Editor",
       [&](nlohmann::json& b) { b["recording"] = rankd::base64_encode(rankd::gzip(edited)); },
       "rejected", "state-mismatch"},
      {"Slow", [](nlohmann::json& b) { b["game_seconds"] = 160.0; }, "rejected", "slowed-clock"},
      {"Older", [](nlohmann::json& b) { b["version"] = "0.0.9"; }, "unverified",
       "unsupported-version"},
  };
  for (const row& r : rows) {
    player_client p = player(r.player);
    nlohmann::json body = real_run(46);
    r.forge(body);
    answer sent = p.call("POST", "/v1/boards/0/runs", body);
    ASSERT_TRUE(accepted(sent)) << r.player << ": " << sent.status << " " << sent.body.dump();
    answer state = settled(p, sent.body.value("run_id", ""));
    EXPECT_EQ(state.body.value("status", ""), r.status)
        << r.player << ": " << state.body.dump() << rankd->log();
    EXPECT_EQ(state.body.value("reason", ""), r.reason) << r.player << ": " << state.body.dump();
    if (std::string(r.status) == "rejected") {
      answer resend = p.call("POST", "/v1/boards/0/runs", body);
      EXPECT_EQ(resend.status, 422) << r.player;
      EXPECT_EQ(resend.body.value("error", ""), "verification-failed") << r.player;
    }
  }

  // The verified run first; the unverified ones apart below it; no forgery.
  answer top = early.get("/v1/boards/0");
  ASSERT_GE(top.body["rows"].size(), 1u);
  EXPECT_EQ(top.body["rows"][0]["name"], "Honest");
  EXPECT_EQ(top.body["rows"][0]["value"], 46);
  EXPECT_EQ(top.body["rows"][0]["verified"], true);
  for (const auto& row : top.body["rows"]) {
    for (const char* forger : {"Forger", "Editor", "Slow"}) EXPECT_NE(row["name"], forger);
    if (row["name"] != "Honest") {
      EXPECT_EQ(row["verified"], false) << row.dump();
    }
  }
}

}  // namespace
}  // namespace rankd_test
