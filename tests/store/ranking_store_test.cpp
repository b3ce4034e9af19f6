#include "platform/store/ranking_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>  // another program holding the file

#include <chrono>
#include <thread>

#include "store/temp_folder.h"

namespace {

using store_test::log_lines;
using store_test::temp_folder;

std::vector<std::int64_t> scores_of(const std::vector<engine::ranking_row>& rows) {
  std::vector<std::int64_t> out;
  for (const auto& r : rows) out.push_back(r.score);
  return out;
}

// A send while another program holds the file waits for it briefly; a
// longer hold keeps the score listed, says so once, and a retry writes it.
TEST(ranking_store, a_busy_file_is_waited_for_and_a_held_score_is_sent_again) {
  temp_folder dir;
  log_lines log;
  auto board = engine::open_ranking_store(dir.path.string(), log.fn());
  board->add(0, 5, "2026-12-24 03:00");

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path / "ranking.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_GT(board->add(0, 37, "2026-12-24 03:01").id, 0) << "written once the lock was let go";
  release.join();
  EXPECT_TRUE(log.lines.empty());

  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const auto held = board->add(0, 250, "2026-12-24 03:02");
  EXPECT_LT(held.id, 0);
  EXPECT_FALSE(board->retry());
  EXPECT_EQ(scores_of(board->top(0, 10)), (std::vector<std::int64_t>{250, 37, 5}));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("kept and sent again"), std::string::npos) << log.lines[0];
  EXPECT_EQ(board->state().rfind("memory: ", 0), 0u);
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(board->retry());
  EXPECT_EQ(board->state(), "saving");
  board.reset();

  auto again = engine::open_ranking_store(dir.path.string(), log.fn());
  EXPECT_EQ(scores_of(again->top(0, 10)), (std::vector<std::int64_t>{250, 37, 5}));
}

// Two boards of one game sending at once (threads) lose nothing.
TEST(ranking_store, sends_at_the_same_moment_are_all_kept) {
  temp_folder dir;
  log_lines log;
  {
    auto a = engine::open_ranking_store(dir.path.string(), log.fn());
    auto b = engine::open_ranking_store(dir.path.string(), log.fn());
    auto send = [](engine::ranking_store& s, int base) {
      for (int i = 0; i < 20; ++i) s.add(0, base + i, "2026-12-24 03:00");
      for (int tries = 0; !s.retry() && tries < 100; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    std::thread ta(send, std::ref(*a), 0), tb(send, std::ref(*b), 100);
    ta.join();
    tb.join();
  }
  EXPECT_EQ(engine::open_ranking_store(dir.path.string(), log.fn())->top(0, 100).size(), 40u);
}

}  // namespace
