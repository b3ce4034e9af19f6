/*
 * Checks that progress values set in a store reach progress.db on commit and come back unchanged,
 * and that damaged, locked or unwritable files never stop the game from getting a working store.
 * The usual path is to set values and commit in an inner scope, whose end closes the store, then
 * open the same folder again and read. Raw SQLite calls and plain file writes build the states the
 * store would not produce itself, and look at the file without going through the store. The
 * captured log is part of what is checked: normal runs must stay silent, and each trouble has a
 * set number of lines.
 */
#include "platform/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>  // to build fixture files the store itself would never write
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>

#include "kit/store_testing.h"
#include "kit/temp_folder.h"
#include "platform/store/store.h"

namespace {

using test_kit::files_starting;
using test_kit::log_lines;
using test_kit::temp_folder;
namespace fs = std::filesystem;

// Floats are compared by their bits because == would call -0.0 and 0.0 equal and a NaN unequal to
// itself, hiding one kind of loss and reporting another that did not happen.
std::uint32_t bits_of(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(sqlite_store, values_come_back_bit_for_bit_after_reopening) {
  const std::vector<std::int32_t> ints = {0, 1, -1, std::numeric_limits<std::int32_t>::max(),
                                          std::numeric_limits<std::int32_t>::min()};
  const std::vector<std::uint32_t> floats = {
      0x00000000u,  // 0
      0x80000000u,  // -0.0: a REAL column would make it +0.0
      0x00000001u,  // smallest denormal
      0x807fffffu,  // largest negative denormal
      0x7f7fffffu,  // max
      0x00800000u,  // min normal
      0xff7fffffu,  // lowest
      0x7f800000u,  // +inf
      0xff800000u,  // -inf
      0x7fc00000u,  // quiet NaN: a REAL column would make it NULL
      0x7fa5a5a5u,  // NaN with a payload
      0xffc00001u,  // negative NaN with a payload
  };
  temp_folder dir;
  log_lines log;
  {
    auto s = engine::open_store(dir.path.string(), log.fn());
    for (std::size_t i = 0; i < ints.size(); ++i) s->set_int("i" + std::to_string(i), ints[i]);
    for (std::size_t i = 0; i < floats.size(); ++i) {
      s->set_float("f" + std::to_string(i), std::bit_cast<float>(floats[i]));
    }
    ASSERT_TRUE(s->commit());
  }
  auto s = engine::open_store(dir.path.string(), log.fn());
  for (std::size_t i = 0; i < ints.size(); ++i) {
    auto v = s->get("i" + std::to_string(i));
    // The held type is checked as well as the value, so an int that came back as a float fails
    // here. ASSERT also stops the test before an empty optional is read.
    ASSERT_TRUE(v && std::holds_alternative<std::int32_t>(*v)) << i;
    EXPECT_EQ(std::get<std::int32_t>(*v), ints[i]);
  }
  for (std::size_t i = 0; i < floats.size(); ++i) {
    auto v = s->get("f" + std::to_string(i));
    ASSERT_TRUE(v && std::holds_alternative<float>(*v)) << i;
    EXPECT_EQ(bits_of(std::get<float>(*v)), floats[i]) << std::hex << floats[i];
  }
  EXPECT_TRUE(log.lines.empty());
}

TEST(sqlite_store, keys_are_data_kept_exactly_and_sorted) {
  // Case, quotes, SQL text, an empty key and non-ASCII letters all stay plain keys.
  const std::vector<std::string> keys = {"Time",
                                         "time",
                                         "",
                                         "it's",
                                         "x'); DROP TABLE progress; --",
                                         "\xd8\xa3\xd9\x84\xd9\x81",
                                         std::string("nul\0inside", 10)};
  temp_folder dir;
  log_lines log;
  {
    auto s = engine::open_store(dir.path.string(), log.fn());
    // Each key's value is its index, so two keys folded into one, such as "Time" and "time", show
    // up as a wrong number as well as a missing key.
    for (std::size_t i = 0; i < keys.size(); ++i) s->set_int(keys[i], static_cast<std::int32_t>(i));
    ASSERT_TRUE(s->commit());
  }
  auto s = engine::open_store(dir.path.string(), log.fn());
  auto sorted = keys;
  // std::string orders by unsigned bytes: the empty key comes first, then "Time", "it's", the key
  // with the NUL, "time", the SQL text, and last the letters starting with 0xd8. keys() has to
  // give this same order.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(s->keys(), sorted);
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(s->get_int(keys[i], -1), static_cast<int>(i));
  EXPECT_EQ(s->get_float("Time", 5.0f), 5.0f);  // an int key read as a float is the fallback
  EXPECT_TRUE(log.lines.empty());
}

TEST(sqlite_store, frames_without_real_change_touch_no_file) {
  temp_folder dir;
  log_lines log;
  auto s = engine::store_testing::open_store_with_faults(dir.path.string(), log.fn());
  s->set_int("playtoken", 10);
  s->set_float("Time", -0.0f);
  ASSERT_TRUE(s->commit());
  ASSERT_EQ(s->writes(), 1u);
  // The count is taken after the first commit, so creating the file and saving the first values
  // are not held against the frames below.
  const long file_writes = engine::store_testing::file_writes();
  for (int frame = 0; frame < 20; ++frame) {
    s->set_int("playtoken", 10);  // the same value
    s->set_float("Time", 3.0f);   // changed and changed back in one frame
    s->set_float("Time", -0.0f);
    s->set_int("growth", 4);  // a new key, gone again within the frame
    // delete_all also drops the two saved keys, and the sets after it put them back with the same
    // bits. The frame therefore ends equal to what is saved, and commit must judge by that end
    // state and not by the calls made.
    s->delete_all();
    s->set_int("playtoken", 10);
    s->set_float("Time", -0.0f);
    ASSERT_TRUE(s->commit());
  }
  EXPECT_EQ(s->writes(), 1u);
  EXPECT_EQ(engine::store_testing::file_writes(), file_writes);
  // A change of sign is a change.
  s->set_float("Time", 0.0f);
  ASSERT_TRUE(s->commit());
  // Old and new value are equal under ==, so only a comparison of bits (0x80000000 against 0)
  // brings the count from 1 to 2.
  EXPECT_EQ(s->writes(), 2u);
}

TEST(sqlite_store, delete_all_and_later_writes_persist_together) {
  temp_folder dir;
  log_lines log;
  {
    auto s = engine::open_store(dir.path.string(), log.fn());
    for (const char* k : {"playtoken", "HighScore", "passcou1", "pet"}) s->set_int(k, 5);
    ASSERT_TRUE(s->commit());
    s->delete_all();
    s->set_int("playtoken", 10);  // the first frame after a reset
    ASSERT_TRUE(s->commit());
    // One write for the four keys and one for the reset together with the new value. Saved as two
    // steps, a stop between them could leave an empty store on disk.
    EXPECT_EQ(s->writes(), 2u);
  }
  auto s = engine::open_store(dir.path.string(), log.fn());
  EXPECT_EQ(s->keys(), std::vector<std::string>{"playtoken"});
  EXPECT_EQ(s->get_int("playtoken"), 10);
}

TEST(sqlite_store, uncommitted_writes_are_not_saved) {
  temp_folder dir;
  log_lines log;
  {
    auto s = engine::open_store(dir.path.string(), log.fn());
    s->set_int("playtoken", 10);
    ASSERT_TRUE(s->commit());
    // No commit follows, so closing the store at the end of this scope must drop the 9 and not
    // save it.
    s->set_int("playtoken", 9);
  }
  EXPECT_EQ(engine::open_store(dir.path.string(), log.fn())->get_int("playtoken"), 10);
}

// ---- damaged files ----

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The seed is fixed, so every run damages files with the same bytes. The prefix counts towards n:
// 8192 with the 16-byte header leaves 8176 random bytes.
std::string random_bytes(std::size_t n, std::string prefix = "") {
  std::mt19937 gen(1234);
  std::string out = std::move(prefix);
  while (out.size() < n) out.push_back(static_cast<char>(gen() & 0xff));
  return out;
}

// The damaged files set aside, without their -wal and -shm companions.
std::vector<fs::path> damaged_copies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& p : files_starting(dir, "progress.db.damaged-")) {
    auto name = p.filename().string();
    if (!name.ends_with("-wal") && !name.ends_with("-shm")) out.push_back(p);
  }
  return out;
}

// A real store with enough rows to span many pages, closed cleanly.
void make_store_with_rows(const fs::path& dir, int rows) {
  auto s = engine::open_store(dir.string(), nullptr);
  for (int i = 0; i < rows; ++i) s->set_int("key-with-a-long-name-" + std::to_string(i), i);
  s->commit();
}

// Runs fixed fixture SQL on a database file.
void run_sql(const fs::path& file, const char* sql) {
  // sqlite3_open makes the file if there is none, which lets a case build a database from nothing
  // as well as change an existing one.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // The message is allocated by SQLite and has to go back through sqlite3_free, which accepts
  // null. The check above is an EXPECT so that a failure still reaches this line and the close.
  sqlite3_free(err);
  sqlite3_close(db);
}

// One way of spoiling the folder before the store opens it. The name becomes part of the gtest
// test name, so it must be unique and hold only letters, digits and underscores.
struct damage_case {
  const char* name;
  std::function<void(const fs::path& dir)> make;
  bool set_aside;  // false: the file holds nothing and becomes the fresh store, said in one line
};

class damaged_file : public ::testing::TestWithParam<damage_case> {};

TEST_P(damaged_file, is_kept_aside_and_a_fresh_store_starts) {
  temp_folder dir;
  GetParam().make(dir.path);
  // The case that puts a folder in the file's place has no bytes to read, so it skips the
  // comparison with the copy set aside.
  const bool was_file = fs::is_regular_file(dir.db());
  // Read before the store is opened, since opening moves the file away and puts a new one under
  // its name.
  const std::string before = was_file ? read_bytes(dir.db()) : "";

  log_lines log;
  {
    auto s = engine::open_store(dir.path.string(), log.fn());
    EXPECT_TRUE(s->keys().empty());
    s->set_int("playtoken", 10);
    EXPECT_TRUE(s->commit());
  }
  auto aside = damaged_copies(dir.path);
  if (GetParam().set_aside) {
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(dir.db().string()), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("damaged"), std::string::npos) << log.lines[0];
    EXPECT_EQ(log.lines[0].find('\n'), std::string::npos) << log.lines[0];
    ASSERT_EQ(aside.size(), 1u);
    // The line must name the copy really made, so that a player can find it.
    EXPECT_NE(log.lines[0].find(aside[0].string()), std::string::npos) << log.lines[0];
    if (was_file) {
      EXPECT_EQ(read_bytes(aside[0]), before);  // kept as it was
    }
  } else {
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("is empty (0 bytes)"), std::string::npos) << log.lines[0];
    EXPECT_TRUE(aside.empty());
  }
  // The fresh store is a working store: it reopens without complaint.
  log_lines again;
  // A second log is used because the first already holds the line about the damage.
  EXPECT_EQ(engine::open_store(dir.path.string(), again.fn())->get_int("playtoken"), 10);
  EXPECT_TRUE(again.lines.empty());
}

// The signature that starts every SQLite 3 file: 15 characters and a NUL. The length of 16 keeps
// that NUL in the string.
const std::string sqlite_header("SQLite format 3\0", 16);

INSTANTIATE_TEST_SUITE_P(
    sqlite_store, damaged_file,
    ::testing::Values(
        damage_case{"zero_length", [](const fs::path& d) { write_bytes(d / "progress.db", ""); },
                    false},
        damage_case{"random_bytes",
                    [](const fs::path& d) { write_bytes(d / "progress.db", random_bytes(8192)); },
                    true},
        damage_case{"header_then_garbage",
                    [](const fs::path& d) {
                      // With a valid signature the file is not turned away at its first bytes, so
                      // the damage has to be noticed in what follows.
                      write_bytes(d / "progress.db", random_bytes(8192, sqlite_header));
                    },
                    true},
        damage_case{"truncated",
                    [](const fs::path& d) {
                      make_store_with_rows(d, 2000);
                      // The first half stays as SQLite wrote it, header included; what is wrong is
                      // that the pages after it are gone.
                      fs::resize_file(d / "progress.db", fs::file_size(d / "progress.db") / 2);
                    },
                    true},
        damage_case{"folder_in_its_place",
                    [](const fs::path& d) {
                      fs::create_directory(d / "progress.db");
                      // The file inside makes the folder non-empty, so it cannot simply be removed
                      // as an empty one could.
                      write_bytes(d / "progress.db" / "inside", "kept");
                    },
                    true},
        damage_case{"table_of_another_layout",
                    [](const fs::path& d) {
                      // SQLite itself finds nothing wrong with this file. Only the columns differ
                      // from those the store uses, so the store has to check the layout itself.
                      run_sql(d / "progress.db",
                              "CREATE TABLE progress (name TEXT, value REAL);"
                              "INSERT INTO progress VALUES ('playtoken', 3.0);");
                    },
                    true},
        damage_case{"row_of_an_unknown_kind",
                    [](const fs::path& d) {
                      make_store_with_rows(d, 3);
                      // The columns are key, kind, value and checksum, and 7 is no known kind. The
                      // three good rows show that one bad row condemns the whole file: the fresh
                      // store must have no keys.
                      run_sql(d / "progress.db", "INSERT INTO progress VALUES ('pet', 7, 1, 0);");
                    },
                    true},
        damage_case{"row_with_text_bits",
                    [](const fs::path& d) {
                      make_store_with_rows(d, 3);
                      run_sql(d / "progress.db",
                              "INSERT INTO progress VALUES ('pet', 0, 'one', 0);");
                    },
                    true},
        damage_case{
            "integer_out_of_range",
            [](const fs::path& d) {
              // 4294967296 is 2 to the power 32, one more than 32 bits can hold. Cut down to 32
              // bits it would pass as 0, so the range has to be checked before narrowing.
              make_store_with_rows(d, 3);
              // The key's newline must not split the log line.
              run_sql(d / "progress.db",
                      "INSERT INTO progress VALUES ('pe' || char(10) || 't', 0, 4294967296, 0);");
            },
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file without a progress table is not damage: the store adds its own table beside the others. A
// progress table with the wrong columns, as in the cases above, is.
TEST(sqlite_store, other_tables_in_the_file_are_left_alone) {
  temp_folder dir;
  run_sql(
      dir.db(),
      "CREATE TABLE ranking (board TEXT, score INTEGER); INSERT INTO ranking VALUES ('Time', 37);");
  log_lines log;
  {
    auto s = engine::open_store(dir.path.string(), log.fn());
    s->set_int("playtoken", 10);
    ASSERT_TRUE(s->commit());
  }
  EXPECT_TRUE(log.lines.empty());
  EXPECT_TRUE(damaged_copies(dir.path).empty());
  EXPECT_EQ(engine::open_store(dir.path.string(), log.fn())->get_int("playtoken"), 10);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.db().string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT score FROM ranking", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 37);
  // The statement is finalized first because sqlite3_close refuses to close a connection that
  // still has one open.
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// Another program holding the file locked is not damage: the file stays where it is.
TEST(sqlite_store, locked_file_is_left_in_place_and_saving_resumes_when_free) {
  temp_folder dir;
  log_lines log;
  auto game = engine::open_store(dir.path.string(), log.fn());
  game->set_int("playtoken", 10);
  ASSERT_TRUE(game->commit());

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dir.db().string().c_str(), &other), SQLITE_OK);
  // The row carries the checksum the store would compute, so that the last open accepts it. BEGIN
  // IMMEDIATE takes the write lock at once, and it is held until the COMMIT further down.
  const std::string insert = "BEGIN IMMEDIATE; INSERT INTO progress VALUES ('growth', 0, 4, " +
                             std::to_string(engine::value_checksum("growth", 0, 4)) + ");";
  ASSERT_EQ(sqlite3_exec(other, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // The game saving meanwhile is held off, says so once, and keeps its change.
  game->set_int("playtoken", 9);
  EXPECT_FALSE(game->commit());
  // The clock starts after the first failed commit, so a wait for the lock there is allowed; only
  // the repeat has to come back within 200 ms.
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(game->commit());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200))
      << "a frame must not wait again for the lock";
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cannot save progress"), std::string::npos) << log.lines[0];

  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  // Nothing is set again before this commit, so the 9 it saves is the change kept through both
  // failures.
  EXPECT_TRUE(game->commit());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[1].find("saving progress again"), std::string::npos) << log.lines[1];
  // Closing the game's store leaves the other connection alone on the file before it asks for an
  // exclusive lock.
  game.reset();

  // A program starting while another holds the file for itself is told, and takes nothing aside.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  log_lines second;
  auto late = engine::open_store(dir.path.string(), second.fn());
  ASSERT_EQ(second.lines.size(), 1u);
  EXPECT_NE(second.lines[0].find("in use by another program"), std::string::npos)
      << second.lines[0];
  EXPECT_TRUE(damaged_copies(dir.path).empty());
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  // In exclusive locking mode COMMIT does not give up the file lock; closing the connection does,
  // so this must come before the last open.
  sqlite3_close(other);

  log_lines after_log;
  auto after = engine::open_store(dir.path.string(), after_log.fn());
  EXPECT_EQ(after->get_int("playtoken"), 9);
  EXPECT_EQ(after->get_int("growth"), 4);
  EXPECT_TRUE(after_log.lines.empty());
}

TEST(sqlite_store, damaged_file_keeps_its_wal_beside_it) {
  temp_folder dir;
  write_bytes(dir.db(), random_bytes(4096));
  write_bytes(dir.path / "progress.db-wal", "wal bytes");
  log_lines log;
  // The returned store is dropped at once, so it is closed before the folder is looked at.
  engine::open_store(dir.path.string(), log.fn());
  auto aside = damaged_copies(dir.path);
  ASSERT_EQ(aside.size(), 1u);  // the file and its -wal, renamed together
  // The companion's name is the copy's full name with -wal added, the pairing SQLite looks for
  // when it opens a database.
  EXPECT_EQ(read_bytes(aside[0].string() + "-wal"), "wal bytes");
  EXPECT_FALSE(fs::exists(dir.path / "progress.db-wal"));
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(sqlite_store, each_damage_keeps_its_own_copy) {
  temp_folder dir;
  log_lines log;
  for (int i = 0; i < 3; ++i) {
    // Each round overwrites the fresh file the last one left. The rounds follow each other
    // quickly, so names for the copies must differ even then; a reused name would leave fewer than
    // three.
    write_bytes(dir.db(), random_bytes(4096 + static_cast<std::size_t>(i)));
    engine::open_store(dir.path.string(), log.fn());
  }
  EXPECT_EQ(damaged_copies(dir.path).size(), 3u);
  EXPECT_EQ(log.lines.size(), 3u);
}

// ---- folders that cannot be written ----

TEST(sqlite_store, unwritable_data_folder_runs_in_memory_and_says_so) {
  temp_folder dir;
  write_bytes(dir.path / "a-file", "");
  // The parent of this folder is a regular file, so creating the folder fails even for root.
  std::vector<fs::path> folders = {dir.path / "a-file" / "data"};  // cannot be created
  // A folder that exists but takes no new files (permissions do not stop
  // root; Windows' read-only mark does not stop new files).
#ifndef _WIN32
  if (geteuid() == 0) {
    // Root passes permission checks, but /proc takes no new files from anyone.
    folders.push_back("/proc/self");
  } else {
    fs::create_directory(dir.path / "read-only");
    // Read and execute without write: the folder can be entered and listed, but nothing can be
    // created in it.
    fs::permissions(dir.path / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    folders.push_back(dir.path / "read-only");
  }
#endif
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder.string());
    log_lines log;
    auto s = engine::open_store(folder.string(), log.fn());
    ASSERT_NE(s, nullptr);
    s->set_int("playtoken", 10);
    EXPECT_EQ(s->get_int("playtoken"), 10);
    // Commit reports success in memory too, so the game need not treat this as a failed save; the
    // single log line tells the player.
    EXPECT_TRUE(s->commit());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("progress will not be saved"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find(folder.string()), std::string::npos) << log.lines[0];
  }
  std::error_code ec;  // let the folder be removed again
  // The error code takes the failure when the read-only folder was never made, as when running as
  // root.
  fs::permissions(dir.path / "read-only", fs::perms::owner_all, fs::perm_options::replace, ec);
}

}  // namespace
