// The ranking board keeps each score once and the player's name on each row;
// a board written before names were kept is read and carried on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/store/ranking_store.h"
#include "store/temp_folder.h"

namespace {

using store_test::log_lines;
using store_test::temp_folder;

// The inner block destroys the first board before the second is opened, so the later expectations
// read what reached the folder and not what one object still held in memory.
TEST(ranking_names, a_score_sent_again_adds_no_row_and_the_chosen_name_stands_on_every_row) {
  temp_folder dir;
  log_lines log;
  {
    auto board = engine::open_ranking_store(dir.path.string(), log.fn());
    EXPECT_EQ(board->player_name(), "");  // not chosen yet
    // No name is passed here, so the row takes "Player", the same name that tidying an empty
    // string gives.
    const auto first = board->add(0, 37, "2026-12-24 03:00");
    EXPECT_EQ(first.name, "Player");
    ASSERT_TRUE(board->set_player_name("  Layla\t "));
    EXPECT_EQ(board->player_name(), "Layla");
    // Board 0 already holds 37, so the row from 03:00 comes back with its own id and date, and
    // 03:05 is dropped.
    const auto again = board->add(0, 37, "2026-12-24 03:05", board->player_name());
    EXPECT_EQ(again.id, first.id) << "the held row, not a new one";
    EXPECT_EQ(again.date, "2026-12-24 03:00");
    board->add(1, 37, "2026-12-24 03:06", "Layla");  // another board keeps its own
    board->add(0, 250, "2026-12-24 03:07", "Layla");
  }
  auto board = engine::open_ranking_store(dir.path.string(), log.fn());
  EXPECT_EQ(board->player_name(), "Layla");
  // Three sends to board 0 leave two rows, 250 and then 37, because a repeated score adds none and
  // the highest comes first.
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
  // The limit is 48 bytes, not letters: 60 x's are cut to 48. A newline inside a name is removed
  // with no space put in its place.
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
  {
    // The old table is built with SQLite directly, as it has no name column and carries
    // user_version 1.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path / "ranking.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT "
                           "NULL, score INTEGER NOT NULL, date TEXT NOT NULL);"
                           "INSERT INTO scores (board, score, date) VALUES (0, 40, '2026-12-20 10:00');"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  log_lines log;
  {
    auto board = engine::open_ranking_store(dir.path.string(), log.fn());
    ASSERT_EQ(board->top(0, 10).size(), 1u);
    EXPECT_EQ(board->top(0, 10)[0].name, "Player");
    // The row from the old layout also counts as held, so sending 40 again returns its date of
    // 2026-12-20.
    EXPECT_EQ(board->add(0, 40, "2026-12-24 03:00").date, "2026-12-20 10:00");
    EXPECT_GT(board->add(0, 41, "2026-12-24 03:00", "Sami").id, 0);
    EXPECT_TRUE(board->set_player_name("Sami"));
  }
  auto board = engine::open_ranking_store(dir.path.string(), log.fn());
  EXPECT_EQ(board->top(0, 10).size(), 2u);
  EXPECT_EQ(board->top(0, 10)[0].name, "Sami");
  EXPECT_EQ(board->player_name(), "Sami");
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
  EXPECT_TRUE(store_test::files_starting(dir.path, "ranking.db.damaged").empty()) << "not set aside";
}

}  // namespace
