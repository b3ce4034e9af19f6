// rankd killed in the middle of a stream of submissions: the clients resend
// with the same nonces, and every run is there once, and settled — the runs
// the dead copy had taken are picked up by the next one.
#include <atomic>
#include <set>
#include <thread>

#include "service_fixture.h"

namespace rankd_test {
namespace {

TEST_F(service_test, a_rankd_killed_mid_stream_loses_nothing_and_doubles_nothing) {
  constexpr int players = 4;
  constexpr int runs_each = 10;
  std::vector<std::unique_ptr<player_client>> clients;
  for (int i = 0; i < players; ++i) {
    clients.push_back(std::make_unique<player_client>(rankd->port()));
    ASSERT_EQ(clients.back()->join("P" + std::to_string(i)).status, 201);
  }
  // Every run's body is made once: a resend is the very same request.
  std::vector<std::vector<std::string>> bodies(players);
  for (int p = 0; p < players; ++p) {
    for (int r = 0; r < runs_each; ++r) {
      bodies[p].push_back(player_client::run_body(10 + r, 60.0, fresh_nonce()).dump());
    }
  }
  std::vector<std::vector<std::string>> run_ids(players, std::vector<std::string>(runs_each));
  std::atomic<int> taken{0};
  auto send_all = [&](int p) {
    for (int r = 0; r < runs_each; ++r) {
      if (!run_ids[p][r].empty()) continue;
      answer a = clients[p]->call("POST", "/v1/boards/shooter/runs", bodies[p][r]);
      if (accepted(a)) {
        run_ids[p][r] = a.body.value("run_id", "");
        ++taken;
      }
    }
  };
  std::vector<std::thread> senders;
  for (int p = 0; p < players; ++p) senders.emplace_back(send_all, p);
  // Killed once a quarter of the runs are in, the rest under way.
  wait_until([&] { return taken >= players * runs_each / 4; }, std::chrono::seconds(20));
  rankd->stop(SIGKILL);
  for (auto& t : senders) t.join();
  rankd->start();  // the same port: the clients' addresses hold
  for (int p = 0; p < players; ++p) send_all(p);

  std::set<std::string> distinct;
  for (int p = 0; p < players; ++p) {
    for (int r = 0; r < runs_each; ++r) {
      ASSERT_FALSE(run_ids[p][r].empty()) << "player " << p << " run " << r;
      // Sending once more names the same run: no second one was made.
      answer again = clients[p]->call("POST", "/v1/boards/shooter/runs", bodies[p][r]);
      EXPECT_EQ(again.body.value("run_id", ""), run_ids[p][r]);
      distinct.insert(run_ids[p][r]);
      EXPECT_EQ(settled(*clients[p], run_ids[p][r]).body.value("status", ""), "unverified")
          << run_ids[p][r];
    }
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(players * runs_each));
  answer top = clients[0]->get("/v1/boards/shooter?top=100");
  ASSERT_EQ(top.body["rows"].size(), static_cast<std::size_t>(players));
  for (const auto& row : top.body["rows"]) EXPECT_EQ(row["value"], 10 + runs_each - 1);
}

}  // namespace
}  // namespace rankd_test
