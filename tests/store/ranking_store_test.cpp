// The ranking board's own store: each score kept once with the player's name
// on every row, a board from before names carried on, a busy file waited for,
// and sends at the same moment all kept.
#include "platform/store/ranking_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>  // another program holding the file, a board of an older layout

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/temp_folder.h"

namespace {

using test_kit::log_lines;
using test_kit::temp_folder;

// Runs fixture SQL on the folder's ranking.db, as another program would.
void run_sql(const temp_folder& dir, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path / "ranking.db").string().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

std::vector<std::int64_t> scores_of(const std::vector<engine::ranking_row>& rows) {
  std::vector<std::int64_t> out;
  for (const auto& r : rows) out.push_back(r.score);
  return out;
}

TEST(ranking_names, a_score_sent_again_adds_no_row_and_the_chosen_name_stands_on_every_row) {
  temp_folder dir;
  log_lines log;
  {
    auto board = engine::open_ranking_store(dir.path.string(), log.fn());
    EXPECT_EQ(board->player_name(), "");  // not chosen yet
    const auto first = board->add(0, 37, "2026-12-24 03:00");
    EXPECT_EQ(first.name, "Player");
    ASSERT_TRUE(board->set_player_name("  Layla\t "));
    EXPECT_EQ(board->player_name(), "Layla");
    const auto again = board->add(0, 37, "2026-12-24 03:05", board->player_name());
    EXPECT_EQ(again.id, first.id) << "the held row, not a new one";
    EXPECT_EQ(again.date, "2026-12-24 03:00");
    board->add(1, 37, "2026-12-24 03:06", "Layla");  // another board keeps its own
    board->add(0, 250, "2026-12-24 03:07", "Layla");
  }
  auto board = engine::open_ranking_store(dir.path.string(), log.fn());
  EXPECT_EQ(board->player_name(), "Layla");
  const auto rows = board->top(0, 10);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].score, 250);
  EXPECT_EQ(rows[0].name, "Layla");
  EXPECT_EQ(rows[1].name, "Layla");  // the chosen name stands on the rows sent before it too
  EXPECT_EQ(board->top(1, 10).size(), 1u);
  EXPECT_TRUE(log.lines.empty());
}

TEST(ranking_names, names_are_tidied) {
  struct row {
    std::string given, kept;
  };
  const row rows[] = {
      {"", "Player"},
      {"   ", "Player"},
      {"Ali\nBaba", "AliBaba"},
      {" Nour ", "Nour"},
      {std::string(60, 'x'), std::string(48, 'x')},
      // 47 bytes then a two-byte letter would straddle the limit: the letter goes whole.
      {std::string(47, 'a') + "\xd8\xa8" + "z", std::string(47, 'a')},
  };
  for (const row& r : rows) EXPECT_EQ(engine::tidy_player_name(r.given), r.kept) << r.given;
}

TEST(ranking_names, a_board_from_before_names_is_carried_on) {
  temp_folder dir;
  run_sql(dir,
          "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT "
          "NULL, score INTEGER NOT NULL, date TEXT NOT NULL);"
          "INSERT INTO scores (board, score, date) VALUES (0, 40, '2026-12-20 10:00');"
          "PRAGMA user_version = 1;");
  log_lines log;
  {
    auto board = engine::open_ranking_store(dir.path.string(), log.fn());
    ASSERT_EQ(board->top(0, 10).size(), 1u);
    EXPECT_EQ(board->top(0, 10)[0].name, "Player");
    EXPECT_EQ(board->add(0, 40, "2026-12-24 03:00").date, "2026-12-20 10:00");
    EXPECT_GT(board->add(0, 41, "2026-12-24 03:00", "Sami").id, 0);
    EXPECT_TRUE(board->set_player_name("Sami"));
  }
  auto board = engine::open_ranking_store(dir.path.string(), log.fn());
  EXPECT_EQ(board->top(0, 10).size(), 2u);
  EXPECT_EQ(board->top(0, 10)[0].name, "Sami");
  EXPECT_EQ(board->player_name(), "Sami");
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  EXPECT_TRUE(test_kit::files_starting(dir.path, "ranking.db.damaged").empty()) << "not set aside";
}

// Every score row carries a checksum: a changed byte in a row is damage, set
// aside and said, never a wrong score (399 read as 911); a board from before
// checksums is carried on and gains them.
TEST(ranking_store, a_changed_row_is_damage_and_an_older_board_gains_checksums) {
  struct change {
    const char* what;
    const char* sql;
  };
  const change changes[] = {
      {"a score", "UPDATE scores SET score = 911 WHERE score = 399"},
      {"a date", "UPDATE scores SET date = '2027-01-01 00:00' WHERE score = 399"},
      {"a name", "UPDATE scores SET name = 'Mallory' WHERE score = 399"},
      {"a board", "UPDATE scores SET board = 3 WHERE score = 399"},
      {"an id", "UPDATE scores SET id = 77 WHERE score = 399"},
  };
  for (const change& c : changes) {
    SCOPED_TRACE(c.what);
    temp_folder dir;
    {
      auto board = engine::open_ranking_store(dir.path.string(), nullptr);
      board->add(0, 250, "2026-12-20 10:00");
      board->add(0, 399, "2026-12-21 10:00");
      ASSERT_TRUE(board->set_player_name("Sami"));
    }
    run_sql(dir, c.sql);
    log_lines log;
    auto board = engine::open_ranking_store(dir.path.string(), log.fn());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("checksum of score row"), std::string::npos) << log.lines[0];
    EXPECT_FALSE(test_kit::files_starting(dir.path, "ranking.db.damaged").empty());
    EXPECT_TRUE(board->top(0, 10).empty());
  }
  // A format 2 board (names, no checksums) is read as it is and migrated.
  temp_folder dir;
  run_sql(
      dir,
      "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT NULL, "
      "score INTEGER NOT NULL, date TEXT NOT NULL, name TEXT NOT NULL DEFAULT 'Player');"
      "CREATE TABLE player (name TEXT NOT NULL);"
      "INSERT INTO scores (board, score, date, name) VALUES (0, 40, '2026-12-20 10:00', 'Sami');"
      "PRAGMA user_version = 2;");
  log_lines log;
  EXPECT_EQ(scores_of(engine::open_ranking_store(dir.path.string(), log.fn())->top(0, 10)),
            std::vector<std::int64_t>{40});
  run_sql(dir, "UPDATE scores SET score = 41");
  EXPECT_TRUE(engine::open_ranking_store(dir.path.string(), log.fn())->top(0, 10).empty());
  ASSERT_EQ(log.lines.size(), 1u);  // migrated quietly; the change after it is damage
  EXPECT_NE(log.lines[0].find("is damaged"), std::string::npos) << log.lines[0];
}

// A send while another program holds the file waits for it briefly; a
// longer hold keeps the score listed, says so once, and a retry writes it.
TEST(ranking_store, a_busy_file_is_waited_for_and_a_held_score_is_sent_again) {
  temp_folder dir;
  log_lines log;
  auto board = engine::open_ranking_store(dir.path.string(), log.fn());
  board->add(0, 5, "2026-12-24 03:00");

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path / "ranking.db").string().c_str(), &other), SQLITE_OK);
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
