// A real recorded run from the game, sent as the game sends it, replayed by
// rankd's workers with the game's own --verify and shown verified on the
// board; forged copies of it (edited value, edited inputs, slowed clock,
// another version) are refused with their reasons or kept apart.
#include <fstream>

#include "service_fixture.h"
#include "verify/gzip.h"

namespace rankd_test {
namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(REPLAY_FIXTURES) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class verified_run_test : public service_test {
 protected:
  std::vector<std::string> rankd_options() const override {
    return {"--game", GAME_PROGRAM, "--workers", "2", "--player-burst", "1000", "--address-burst", "100000",
#if defined(__SANITIZE_ADDRESS__)
            // A sanitized game reserves terabytes of address space, more than any
            // memory limit allows; the sandbox itself is tested in rankd_verify_test.
            "--sandbox", "off",
#endif
    };
  }
};

// The shooter fixture's run, to its end: 47 under "Time" (board 0).
nlohmann::json real_run() {
  return {{"value", 47},
          {"game_seconds", 100.885},
          {"version", "0.1.0"},
          {"state", fixture("shooter_over.state").substr(6, 16)},
          {"recording", rankd::base64_encode(rankd::gzip(fixture("shooter_over.rec")))},
          {"nonce", fresh_nonce()},
          {"time", now_s()}};
}

TEST_F(verified_run_test, a_real_run_is_verified_and_forgeries_are_refused) {
  struct row {
    const char* player;
    std::function<void(nlohmann::json&)> forge;
    const char* status;
    const char* reason;
  };
  std::string edited = fixture("shooter_over.rec");
  edited[edited.size() / 2] ^= 0x01;
  const row rows[] = {
      {"Layla", [](nlohmann::json&) {}, "verified", ""},
      {"Omar", [](nlohmann::json& b) { b["value"] = 470; }, "rejected", "value-mismatch"},
      {"Sara", [&](nlohmann::json& b) { b["recording"] = rankd::base64_encode(rankd::gzip(edited)); }, "rejected",
       "state-mismatch"},
      {"Yusuf", [](nlohmann::json& b) { b["game_seconds"] = 160.0; }, "rejected", "slowed-clock"},
      {"Hana", [](nlohmann::json& b) { b["version"] = "0.0.9"; }, "unverified", "unsupported-version"},
  };
  for (const row& r : rows) {
    player_client p = player(r.player);
    nlohmann::json body = real_run();
    r.forge(body);
    answer sent = p.call("POST", "/v1/boards/0/runs", body);
    ASSERT_TRUE(accepted(sent)) << r.player << ": " << sent.status << " " << sent.body.dump();
    answer state = settled(p, sent.body.value("run_id", ""));
    EXPECT_EQ(state.body.value("status", ""), r.status) << r.player << ": " << state.body.dump();
    EXPECT_EQ(state.body.value("reason", ""), r.reason) << r.player << ": " << state.body.dump();
  }
  // On the board: the verified run first, the unverified one apart below it; no forgery.
  answer top = player_client(rankd->port()).get("/v1/boards/0?top=10");
  ASSERT_EQ(top.status, 200);
  ASSERT_EQ(top.body["rows"].size(), 2u) << top.body.dump();
  EXPECT_EQ(top.body["rows"][0]["name"], "Layla");
  EXPECT_EQ(top.body["rows"][0]["value"], 47);
  EXPECT_EQ(top.body["rows"][0]["verified"], true);
  EXPECT_EQ(top.body["rows"][1]["name"], "Hana");
  EXPECT_EQ(top.body["rows"][1]["verified"], false);
}

}  // namespace
}  // namespace rankd_test
