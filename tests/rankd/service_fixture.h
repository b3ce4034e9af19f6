// A fresh Redis and rankd for each test, in a temp folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "kit/temp_folder.h"
#include "player_client.h"
#include "servers.h"

namespace rankd_test {

// A submission taken: checking, or already settled when the replay was quick.
inline bool accepted(const answer& a) { return a.status == 202 || a.status == 200; }

class service_test : public ::testing::Test {
 protected:
  // Limits high enough for a test's bursts; tests of limits start their own rankd.
  virtual std::vector<std::string> rankd_options() const {
    return {"--player-burst",  "1000", "--address-burst", "100000", "--workers", "1",
            "--reclaim-after", "1",    "--read-cache-ms", "0"};
  }
  void SetUp() override {
    ASSERT_EQ(sodium_init() >= 0, true);
    redis = std::make_unique<redis_server>(folder.path);
    redis->start();
    rankd = std::make_unique<rankd_server>(folder.path, redis->port(), rankd_options());
    rankd->start();
  }
  void TearDown() override {
    if (HasFailure() && rankd) std::cerr << "rankd's log:\n" << rankd->log();
    rankd.reset();
    redis.reset();
  }

  player_client player(const std::string& name) {
    player_client p(rankd->port());
    answer a = p.join(name);
    EXPECT_EQ(a.status, 201) << a.body.dump();
    return p;
  }

  // Polls the run until it leaves "checking".
  answer settled(player_client& p, const std::string& run_id) {
    answer a;
    wait_until(
        [&] {
          a = p.get("/v1/runs/" + run_id);
          return a.status == 200 && a.body.value("status", "") != "checking";
        },
        std::chrono::seconds(20));
    return a;
  }

  test_kit::temp_folder folder;
  std::unique_ptr<redis_server> redis;
  std::unique_ptr<rankd_server> rankd;
};

}  // namespace rankd_test
