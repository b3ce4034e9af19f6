// Every call of the wire, through a real HTTP client against a real rankd
// and Redis: register, rename, submit, run status, top, around, delete,
// healthz, metrics; and a resend that is answered as the first time.
#include <regex>

#include "service_fixture.h"

namespace rankd_test {
namespace {

TEST_F(service_test, every_call_of_the_wire) {
  player_client layla(rankd->port());
  answer joined = layla.join("Layla");
  ASSERT_EQ(joined.status, 201) << joined.body.dump();
  EXPECT_TRUE(std::regex_match(layla.id, std::regex("[0-9a-f]{32}")));

  // The same key again (a lost answer, a new nonce) is the same player.
  std::string id = layla.id;
  layla.id.clear();
  EXPECT_EQ(layla.join("Layla").status, 200);
  EXPECT_EQ(layla.id, id);

  // A name in Arabic is welcome.
  answer renamed =
      layla.call("PUT", "/v1/players/" + layla.id + "/name",
                 nlohmann::json{{"name", "ليلى"}, {"nonce", fresh_nonce()}, {"time", now_s()}});
  EXPECT_EQ(renamed.status, 200) << renamed.body.dump();
  EXPECT_EQ(renamed.body.value("name", ""), "ليلى");

  nlohmann::json first_run = player_client::run_body(120, 60.0, fresh_nonce());
  answer sent = layla.call("POST", "/v1/boards/shooter/runs", first_run);
  ASSERT_EQ(sent.status, 202) << sent.body.dump();
  EXPECT_EQ(sent.body.value("status", ""), "checking");
  std::string run_id = sent.body.value("run_id", "");
  ASSERT_FALSE(run_id.empty());

  // This build has no game to replay with: the run is kept, unverified.
  answer state = settled(layla, run_id);
  EXPECT_EQ(state.body.value("status", ""), "unverified") << state.body.dump();
  EXPECT_EQ(state.body.value("rank", 0), 1);

  for (const char* window : {"all", "week", "day"}) {
    answer top = layla.get(std::string("/v1/boards/shooter?window=") + window + "&top=5");
    ASSERT_EQ(top.status, 200) << window;
    ASSERT_EQ(top.body["rows"].size(), 1u) << window;
    const auto& row = top.body["rows"][0];
    EXPECT_EQ(row["rank"], 1);
    EXPECT_EQ(row["name"], "ليلى");
    EXPECT_EQ(row["value"], 120);
    EXPECT_EQ(row["verified"], false);
    EXPECT_NEAR(row["at"].get<double>(), static_cast<double>(now_s()), 30.0);
  }
  answer around = layla.get("/v1/boards/shooter/around/" + layla.id + "?n=2");
  ASSERT_EQ(around.status, 200);
  EXPECT_EQ(around.body["rows"].size(), 1u);
  EXPECT_EQ(layla.get("/v1/boards/practice").body["rows"].size(), 0u);

  EXPECT_EQ(layla.get("/healthz").status, 200);
  httplib::Client http("127.0.0.1", rankd->port());
  auto metrics = http.Get("/metrics");
  ASSERT_TRUE(metrics);
  EXPECT_NE(metrics->body.find("rankd_requests_total{route=\"submit\",status=\"202\"} 1"),
            std::string::npos)
      << metrics->body;
  EXPECT_NE(metrics->body.find("rankd_verify_queue_length 0"), std::string::npos);
  EXPECT_NE(metrics->body.find("rankd_request_seconds_bucket{route=\"top\",le=\"+Inf\"} 4"),
            std::string::npos);

  // Deleting the player takes their rows and name; a resend says the same.
  std::string body = nlohmann::json{{"nonce", fresh_nonce()}, {"time", now_s()}}.dump();
  answer gone = layla.call("DELETE", "/v1/players/" + layla.id, body);
  EXPECT_EQ(gone.status, 200) << gone.body.dump();
  EXPECT_EQ(layla.call("DELETE", "/v1/players/" + layla.id, body).status, 200);
  EXPECT_EQ(layla.get("/v1/boards/shooter").body["rows"].size(), 0u);
  EXPECT_EQ(layla.submit("shooter", 130, 60.0).body.value("error", ""), "unknown-player");
  // A resend of a run from before the delete still learns its first answer.
  answer late = layla.call("POST", "/v1/boards/shooter/runs", first_run);
  EXPECT_EQ(late.body.value("run_id", ""), run_id) << late.body.dump();
  // No log line carries a key or a signature.
  EXPECT_EQ(rankd->log().find(layla.public_key), std::string::npos);
}

TEST_F(service_test, a_resend_is_answered_as_the_first_time_and_makes_no_second_row) {
  player_client omar = player("Omar");
  nlohmann::json run = player_client::run_body(300, 100.0, fresh_nonce());
  answer first = omar.call("POST", "/v1/boards/shooter/runs", run);
  answer second = omar.call("POST", "/v1/boards/shooter/runs", run);
  ASSERT_TRUE(accepted(first));
  EXPECT_EQ(second.body.value("run_id", ""), first.body.value("run_id", ""));
  settled(omar, first.body.value("run_id", ""));
  // Once settled, a resend learns the final state.
  answer late = omar.call("POST", "/v1/boards/shooter/runs", run);
  EXPECT_EQ(late.status, 200);
  EXPECT_EQ(late.body.value("status", ""), "unverified");
  EXPECT_EQ(late.body.value("run_id", ""), first.body.value("run_id", ""));
  EXPECT_EQ(omar.get("/v1/boards/shooter").body["rows"].size(), 1u);

  // The same nonce with another body is refused.
  nlohmann::json other = run;
  other["value"] = 301;
  answer conflict = omar.call("POST", "/v1/boards/shooter/runs", other);
  EXPECT_EQ(conflict.status, 409);
  EXPECT_EQ(conflict.body.value("error", ""), "nonce-reused");
}

}  // namespace
}  // namespace rankd_test

namespace rankd_test {
namespace {

class browser_service_test : public service_test {
 protected:
  std::vector<std::string> rankd_options() const override {
    return {"--cors-origins", "http://127.0.0.1:8000,https://play.example.org", "--read-cache-ms",
            "0"};
  }
};

TEST_F(browser_service_test, answers_preflights_and_names_only_its_configured_origins) {
  httplib::Client http("127.0.0.1", rankd->port());
  auto preflight = http.Options(
      "/v1/boards/shooter/runs",
      {{"Origin", "https://play.example.org"}, {"Access-Control-Request-Method", "POST"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "https://play.example.org");
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("X-Alif-Signature"),
            std::string::npos);

  auto read = http.Get("/v1/boards/shooter", {{"Origin", "http://127.0.0.1:8000"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8000");
  auto stranger = http.Get("/v1/boards/shooter", {{"Origin", "https://evil.example"}});
  ASSERT_TRUE(stranger);
  EXPECT_FALSE(stranger->has_header("Access-Control-Allow-Origin"));
  auto refused = http.Options("/v1/players", {{"Origin", "https://evil.example"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
}

}  // namespace
}  // namespace rankd_test
