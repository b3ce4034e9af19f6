// A real run of the game, recorded to its end, sent through rankd and
// replayed by the game's own --verify: it stands verified on board 0, above
// an unverified row; the same run with a forged value is rejected.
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
    return {"--game", GAME_PROGRAM, "--assets", std::string(BUILD_DIR) + "/assets", "--read-cache-ms", "0",
            "--verify-timeout", "60", "--verify-memory-mb", "65536"};
  }
  nlohmann::json real_run(const nlohmann::json& value) {
    nlohmann::json body = player_client::run_body(value, 100.885, fresh_nonce());
    body["state"] = fixture("shooter_over.state").substr(6, 16);  // "state HEX16"
    body["recording"] = rankd::base64_encode(rankd::gzip(fixture("shooter_over.rec")));
    return body;
  }
};

TEST_F(verifying_service_test, a_real_run_is_verified_and_a_forged_value_rejected) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' game reserves far more address space than a replay's memory limit allows";
#endif
  player_client early = player("Early");
  answer guess = early.submit("0", 900, 100.885);  // no real recording: refused or unverified, never above
  ASSERT_TRUE(accepted(guess));
  settled(early, guess.body.value("run_id", ""));

  player_client honest = player("Honest");
  answer sent = honest.call("POST", "/v1/boards/0/runs", real_run(47));
  ASSERT_TRUE(accepted(sent)) << sent.body.dump();
  answer state = settled(honest, sent.body.value("run_id", ""));
  EXPECT_EQ(state.body.value("status", ""), "verified") << state.body.dump() << rankd->log();
  EXPECT_EQ(state.body.value("rank", 0), 1);

  player_client forger = player("Forger");
  nlohmann::json forged = real_run(48);
  answer f = forger.call("POST", "/v1/boards/0/runs", forged);
  ASSERT_TRUE(accepted(f));
  answer verdict = settled(forger, f.body.value("run_id", ""));
  EXPECT_EQ(verdict.body.value("status", ""), "rejected");
  EXPECT_EQ(verdict.body.value("reason", ""), "value-mismatch");
  answer resend = forger.call("POST", "/v1/boards/0/runs", forged);
  EXPECT_EQ(resend.status, 422);
  EXPECT_EQ(resend.body.value("error", ""), "verification-failed");

  answer top = honest.get("/v1/boards/0");
  ASSERT_GE(top.body["rows"].size(), 1u);
  EXPECT_EQ(top.body["rows"][0]["name"], "Honest");
  EXPECT_EQ(top.body["rows"][0]["value"], 47);
  EXPECT_EQ(top.body["rows"][0]["verified"], true);
  for (const auto& row : top.body["rows"]) EXPECT_NE(row["name"], "Forger");
}

}  // namespace
}  // namespace rankd_test
