// How settled runs stand on a board, straight through the store code over a
// real Redis: one best per player and window, ties to the earlier row,
// practice lower first, unverified rows listed apart below every verified one.
#include <gtest/gtest.h>
#include <sodium.h>

#include "board_rows.h"
#include "kit/temp_folder.h"
#include "players.h"
#include "runs.h"
#include "servers.h"
#include "service.h"
#include "signing.h"

namespace rankd_test {
namespace {

class board_order_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    redis.start();
    rankd::settings s;
    s.redis = {"127.0.0.1", redis.port()};
    svc = std::make_unique<rankd::service>(s);
    rankd::ensure_queue(link());
  }
  rankd::redis_link& link() { return svc->link(); }

  std::string player(const std::string& name) {
    std::string key = rankd::base64_encode(rankd::random_hex(16));
    auto out =
        rankd::register_player(link(), rankd::random_hex(8), rankd::random_hex(16), key, name, 0);
    return nlohmann::json::parse(out.answer)["player_id"];
  }

  // Submits and settles one run at `at_ms`; answers its rank.
  long long settle(const std::string& who, const std::string& board, double value,
                   const std::string& status, long long at_ms) {
    rankd::run_submission run;
    run.player = who;
    run.board = rankd::find_board(board);
    run.value = *rankd::parse_value(*run.board, value);
    run.game_seconds = 100;
    run.version = "0.1.0";
    run.state = "0123456789abcdef";
    run.recording_gz = "x";
    std::string id = rankd::random_hex(16);
    rankd::submit_run(link(), rankd::random_hex(8), rankd::random_hex(16), id, run, at_ms);
    auto taken = rankd::take_run(link(), "test", 60000, 100);
    EXPECT_TRUE(taken && taken->run_id == id);
    return rankd::settle_run(link(), *taken, status, status == "rejected" ? "state-mismatch" : "")
        .rank;
  }

  std::vector<std::string> names(const std::string& board, const std::string& window = "all") {
    const rankd::board_def* b = rankd::find_board(board);
    auto rows = rankd::top_rows(link(), *b, window, 100)["rows"];
    std::vector<std::string> out;
    for (const auto& r : rows) {
      out.push_back(r["name"].get<std::string>() + " " + r["value"].dump() +
                    (r["verified"] ? "" : "?"));
    }
    return out;
  }

  test_kit::temp_folder folder;
  redis_server redis{folder.path};
  std::unique_ptr<rankd::service> svc;
  long long t0 = 1798761600000;  // 2027-01-01 00:00 UTC, a Friday
};

TEST_F(board_order_test,
       higher_first_keeps_one_best_each_ties_go_to_the_earlier_and_unverified_stay_below) {
  std::string amal = player("Amal"), badr = player("Badr"), dana = player("Dana"),
              eli = player("Eli");
  EXPECT_EQ(settle(badr, "shooter", 100, "verified", t0 + 2000), 1);
  EXPECT_EQ(settle(amal, "shooter", 100, "verified", t0 + 1000), 1);  // the same value, earlier
  settle(dana, "shooter", 90, "verified", t0 + 3000);
  EXPECT_EQ(settle(eli, "shooter", 500, "unverified", t0 + 4000), 4);  // higher, but not replayed
  settle(dana, "shooter", 80, "verified", t0 + 5000);   // worse than her best: no change
  settle(badr, "shooter", 900, "rejected", t0 + 6000);  // rejected: never on the board
  EXPECT_EQ(names("shooter"),
            (std::vector<std::string>{"Amal 100", "Badr 100", "Dana 90", "Eli 500?"}));

  // A verified best that beats the unverified one replaces it: one row each.
  EXPECT_EQ(settle(eli, "shooter", 600, "verified", t0 + 7000), 1);
  EXPECT_EQ(names("shooter"),
            (std::vector<std::string>{"Eli 600", "Amal 100", "Badr 100", "Dana 90"}));

  // Around Badr, one on each side.
  auto around = rankd::rows_around(link(), *rankd::find_board("shooter"), "all", badr, 1)["rows"];
  ASSERT_EQ(around.size(), 3u);
  EXPECT_EQ(around[0]["rank"], 2);
  EXPECT_EQ(around[1]["name"], "Badr");
  EXPECT_EQ(around[1]["at"], (t0 + 2000) / 1000);
}

TEST_F(board_order_test, practice_reads_lowest_first_and_windows_start_monday_and_midnight_utc) {
  std::string amal = player("Amal"), badr = player("Badr");
  settle(amal, "practice", 50.0, "verified", t0);
  settle(badr, "practice", 41.25, "verified", t0 + 1000);
  settle(amal, "practice", 45.5, "verified", t0 + 2000);  // her better time replaces her row
  EXPECT_EQ(names("practice"), (std::vector<std::string>{"Badr 41.25", "Amal 45.5"}));

  // Friday 2027-01-01's week began on Monday 2026-12-28.
  EXPECT_EQ(names("practice", rankd::window_tag(rankd::window::week, t0)),
            (std::vector<std::string>{"Badr 41.25", "Amal 45.5"}));
  EXPECT_EQ(rankd::window_tag(rankd::window::week, t0), "w20261228");
  EXPECT_EQ(rankd::window_tag(rankd::window::day, t0 - 1), "d20261231");
  // Board 0 keeps all time only.
  settle(amal, "0", 250, "verified", t0);
  EXPECT_EQ(names("0"), (std::vector<std::string>{"Amal 250"}));
}

TEST_F(board_order_test, deleting_a_player_takes_every_row_of_theirs) {
  std::string amal = player("Amal"), badr = player("Badr");
  settle(amal, "shooter", 100, "verified", t0);
  settle(amal, "ginza", 5000, "unverified", t0);
  settle(badr, "shooter", 50, "verified", t0);
  auto record = rankd::find_player(link(), amal);
  rankd::delete_player(link(), "d", rankd::random_hex(16), amal, record.public_key);
  EXPECT_EQ(names("shooter"), (std::vector<std::string>{"Badr 50"}));
  EXPECT_TRUE(names("ginza").empty());
  EXPECT_TRUE(names("shooter", rankd::window_tag(rankd::window::day, t0)) ==
              std::vector<std::string>{"Badr 50"});
  EXPECT_TRUE(rankd::find_player(link(), amal).deleted);
}

}  // namespace
}  // namespace rankd_test
