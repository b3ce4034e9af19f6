// ranking.db: the table scores (id, board, score, date, name, checksum) and
// the table player (the one row of the name last chosen), format 3 in PRAGMA
// user_version: every score row carries the checksum of its fields, checked
// for every row at open, as progress.db's rows do. Format 2 files have no
// checksums, format 1 files (and older ones, which say 0) no names either;
// they are read as they are and gain what they lack when first opened for
// writing. Every
// row is read at open, so the board is listed from memory; a score is written
// in its own transaction, or waits and is sent again.
#include "platform/store/ranking_store.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "platform/store/data_folder.h"
#include "platform/store/sqlite_file.h"

namespace engine {
namespace {

using namespace sqlite_files;

constexpr int format_version = 3;

// The three layouts in the order a file grows through them. ALTER TABLE adds a column at the end,
// so an upgraded table ends up with the same column order as a new one, and load_scores can
// compare whole lists.
const std::vector<std::string> unnamed_columns{"id", "board", "score", "date"};
const std::vector<std::string> named_columns{"id", "board", "score", "date", "name"};
const std::vector<std::string> summed_columns{"id", "board", "score", "date", "name", "checksum"};

// Used both when rows are checked at open and, through SQL, when they are written. A change to the
// fields, their order or their widths would make every format 3 file already written fail its
// check. The id is included, so a row's values copied under another id do not match.
std::int64_t score_checksum(std::int64_t id, std::int64_t board, std::int64_t score,
                            const std::string& date, const std::string& name) {
  return row_checksum()
      .number(static_cast<std::uint64_t>(id), 8)
      .number(static_cast<std::uint64_t>(board), 8)
      .number(static_cast<std::uint64_t>(score), 8)
      .text(date)
      .text(name)
      .value();
}

// Takes the length from SQLite after the text was fetched, so a NUL inside is kept and the
// checksum sees all the bytes that were stored.
std::string text_column(sqlite3_stmt* s, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : "";
}

// Collects rows in `found` and hands them to `out` only when all were read, so a bad row leaves
// the caller's list alone. Returns the error text, empty on success, with the code in `rc`. A file
// without a scores table loads as an empty board.
std::string load_scores(sqlite3* db, int& rc, std::vector<ranking_row>& out, std::string& player) {
  const auto cols = columns_of(db, "scores");
  std::vector<ranking_row> found;
  if (cols.empty()) {
    out.clear();
    return "";
  }
  const bool summed = cols == summed_columns;
  const bool named = summed || cols == named_columns;
  if (!named && cols != unnamed_columns) {
    rc = SQLITE_CORRUPT;
    std::string names;
    for (const auto& c : cols) names += (names.empty() ? "" : ", ") + c;
    return "unexpected table layout: columns " + names;
  }
  const int version = user_version(db);
  // A newer format is reported as SQLITE_READONLY, not SQLITE_CORRUPT: the file is not damaged,
  // this game just must not write it. This comes before the checksum checks, which hold for format
  // 3 only.
  if (version > format_version) {
    rc = SQLITE_READONLY;
    return "it is of a newer format (" + std::to_string(version) + ") than this game writes (" +
           std::to_string(format_version) + ")";
  }
  if (version == format_version && !summed) {
    rc = SQLITE_CORRUPT;
    return "a format 3 file without checksums";
  }
  // Checksums are compared only when user_version says 3, the value make_scores_table writes as
  // its last step.
  const bool check = summed && version == format_version;
  statement rows(db, summed
                         ? "SELECT id, board, score, date, name, checksum FROM scores ORDER BY id"
                     : named ? "SELECT id, board, score, date, name FROM scores ORDER BY id"
                             : "SELECT id, board, score, date FROM scores ORDER BY id");
  if (!rows.ok()) {
    rc = rows.prepare_result();
    return error_text(db, rc);
  }
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = rows.get();
    // SQLite columns can hold values of other types than declared, and the column calls would
    // quietly convert them: the text "abc" would read as score 0. The types are therefore checked
    // before any value is fetched.
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER ||
        sqlite3_column_type(s, 1) != SQLITE_INTEGER ||
        sqlite3_column_type(s, 2) != SQLITE_INTEGER || sqlite3_column_type(s, 3) != SQLITE_TEXT ||
        (named && sqlite3_column_type(s, 4) != SQLITE_TEXT)) {
      rc = SQLITE_CORRUPT;
      return "a row has values of the wrong type";
    }
    const auto id = sqlite3_column_int64(s, 0);
    const auto board = sqlite3_column_int64(s, 1);
    const auto score = sqlite3_column_int64(s, 2);
    const std::string date = text_column(s, 3);
    const std::string name = named ? text_column(s, 4) : default_player_name;
    // Computed over the name as stored; tidying comes later, at push_back, since a tidied name
    // could differ from the bytes the checksum was made of.
    if (check && (sqlite3_column_type(s, 5) != SQLITE_INTEGER ||
                  sqlite3_column_int64(s, 5) != score_checksum(id, board, score, date, name))) {
      rc = SQLITE_CORRUPT;
      return "the checksum of score row " + std::to_string(id) + " does not match its values";
    }
    // ranking_row holds the board as an int, and the cast below would turn a larger number into
    // some other board.
    if (board < INT32_MIN || board > INT32_MAX) {
      rc = SQLITE_CORRUPT;
      return "a board number is out of range";
    }
    found.push_back({static_cast<int>(board), score, date, tidy_player_name(name), id});
  }
  if (rc != SQLITE_DONE) return error_text(db, rc);
  rc = SQLITE_OK;
  // The chosen name is optional: without the table, a row or a text in it, `player` stays as the
  // caller passed it and the scores still load.
  if (columns_of(db, "player") == std::vector<std::string>{"name"}) {
    statement chosen(db, "SELECT name FROM player LIMIT 1");
    if (chosen.ok() && sqlite3_step(chosen.get()) == SQLITE_ROW &&
        sqlite3_column_type(chosen.get(), 0) == SQLITE_TEXT)
      player =
          tidy_player_name(reinterpret_cast<const char*>(sqlite3_column_text(chosen.get(), 0)));
  }
  out = std::move(found);
  return "";
}

// score_checksum(id, board, score, date, name) in SQL, for the statements that write rows.
void sql_score_checksum(sqlite3_context* c, int, sqlite3_value** v) {
  // The same reading as text_column, but from a function argument. Both must give the same bytes
  // for the same value, or rows written here would fail the check at the next open.
  const auto text = [](sqlite3_value* t) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(t));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_value_bytes(t))) : std::string();
  };
  sqlite3_result_int64(c, score_checksum(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]),
                                         sqlite3_value_int64(v[2]), text(v[3]), text(v[4])));
}

bool make_scores_table(sqlite3* db, std::string& why) {
  // An SQL function belongs to one connection, so it is registered on this one before the UPDATE
  // below and before the statements kept_ranking prepares later. Five is the number of its
  // arguments.
  const int made =
      sqlite3_create_function(db, "score_checksum", 5, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                              sql_score_checksum, nullptr, nullptr);
  if (made != SQLITE_OK) {
    why = error_text(db, made);
    return false;
  }
  // The steps build on each other. A table without names gets the name column here, which makes
  // its columns equal named_columns, so the later step adds the checksums as well. A new table has
  // all six columns and skips both.
  const auto cols = columns_of(db, "scores");
  if (cols.empty()) {
    if (!exec(db,
              "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT NULL, "
              "score INTEGER NOT NULL, date TEXT NOT NULL, name TEXT NOT NULL DEFAULT 'Player', "
              "checksum INTEGER NOT NULL DEFAULT 0)",
              why))
      return false;
  } else if (cols == unnamed_columns) {
    // A board from before names: its rows were the one player's.
    if (!exec(db, "ALTER TABLE scores ADD COLUMN name TEXT NOT NULL DEFAULT 'Player'", why))
      return false;
  }
  if (columns_of(db, "player").empty() &&
      !exec(db, "CREATE TABLE player (name TEXT NOT NULL)", why))
    return false;
  // The columns are read again because the step above may have added one. The new column starts at
  // 0 for the old rows, so the UPDATE fills in their real checksums before the version says 3.
  if (columns_of(db, "scores") == named_columns) {
    // A board from before checksums gains them.
    if (!exec(db, "ALTER TABLE scores ADD COLUMN checksum INTEGER NOT NULL DEFAULT 0", why) ||
        !exec(db, "UPDATE scores SET checksum = score_checksum(id, board, score, date, name)", why))
      return false;
  }
  // Last, because load_scores checks rows by this number: a file marked 3 before its checksums
  // were filled in would be refused as corrupt.
  return exec(db, "PRAGMA user_version = 3", why);
}

// ranking.db's kind: its rows are read into `rows`, the chosen name into `player`.
file_kind ranking_kind(std::vector<ranking_row>& rows, std::string& player) {
  file_kind kind;
  kind.name = "ranking.db";
  kind.what = "scores";
  kind.tells_folder_reason = false;
  // The references are kept inside the returned kind, so both variables must outlive the open_file
  // call it is passed to.
  kind.load = [&rows, &player](sqlite3* db, bool, int& rc) {
    return load_scores(db, rc, rows, player);
  };
  kind.prepare = make_scores_table;
  return kind;
}

class kept_ranking final : public ranking_store {
 public:
  kept_ranking(std::vector<ranking_row> rows, std::string player, db_handle db,
               std::shared_ptr<data_folder> folder, std::string reason, log_fn log)
      : rows_(std::move(rows)),
        player_(std::move(player)),
        folder_(std::move(folder)),
        db_(std::move(db)),
        health_{std::move(reason), false, {}},
        log_(std::move(log)) {}

  // Returns a copy of the row. Its id is positive once the row is in the file and negative while
  // it waits, so the caller can tell the two apart. A score already on that board gives back the
  // existing row, with the name it has, and writes nothing.
  ranking_row add(int board, std::int64_t score, const std::string& date,
                  const std::string& name) override {
    for (const ranking_row& r : rows_)
      if (r.board == board && r.score == score) return r;  // kept once, with its first date
    // Waiting rows count down from -1, apart from the ids the file gives, which AUTOINCREMENT
    // starts at 1.
    rows_.push_back({board, score, date, tidy_player_name(name), -(++waiting_ids_)});
    // An index and not a pointer: push_back may move the rows, but they are only added at the end,
    // so positions hold.
    waiting_.push_back(rows_.size() - 1);
    retry();
    return rows_.back();
  }

  // Sends all waiting scores in one transaction. True also when nothing waits; false leaves them
  // waiting for the next call or the next add().
  bool retry() override {
    if (waiting_.empty()) return true;
    // Only a full disk is worth another try at opening; a file that could not be opened for
    // another reason stays closed for this object's life.
    if (!db_ && health_.reason == "disk full" && folder_) reopen();
    if (!db_) return false;
    std::string why;
    int rc = SQLITE_OK;
    const bool ok = write_waiting(why, rc);
    if (!ok && !health_.failing) {
      log_(one_line("store: cannot save a score to the ranking board: " + why + " (" +
                    folder_->path_of("ranking.db") + "); it is kept and sent again"));
      // The timeout is put back to busy_timeout_ms below, at the first write that succeeds.
      sqlite3_busy_timeout(db_.get(), 0);  // wait once, not at every retry
    } else if (ok && health_.failing) {
      log_(one_line("store: saving the ranking board again (" + folder_->path_of("ranking.db") +
                    ")"));
      sqlite3_busy_timeout(db_.get(), busy_timeout_ms);
    }
    health_.wrote(ok, rc, why);
    return ok;
  }

  std::vector<ranking_row> top(int board, int n) const override {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].board == board) order.push_back(i);
    // Best first; of equal scores the later row first.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      // With scores 300, 500, 300 at positions 0, 1, 2 the order becomes 1, 2, 0, and n = 2
      // returns the 500 and the later 300. An n of 0 or less returns nothing.
      return rows_[a].score != rows_[b].score ? rows_[a].score > rows_[b].score : a > b;
    });
    std::vector<ranking_row> out;
    for (std::size_t i = 0; i < order.size() && static_cast<int>(i) < n; ++i)
      out.push_back(rows_[order[i]]);
    return out;
  }

  std::string player_name() const override { return player_; }

  // Gives the name to every row, in memory first and then in the file. The new name holds in
  // memory even when this returns false, as it does without a database.
  bool set_player_name(const std::string& name) override {
    player_ = tidy_player_name(name);
    // Includes rows still waiting, so write_waiting later inserts them under the new name.
    for (ranking_row& r : rows_) r.name = player_;
    if (!db_) return false;
    std::string why;
    int rc = SQLITE_OK;
    bool ok = exec(db_.get(), "BEGIN IMMEDIATE", why, &rc);
    // Emptied here and filled with one row below, in the same transaction, so load_scores finds a
    // single name.
    if (ok) ok = exec(db_.get(), "DELETE FROM player", why, &rc);
    if (ok) {
      // In an UPDATE the right-hand sides see the row as it was before, so passing `name` to
      // score_checksum would sum the old name. The new one is passed as ?1 instead.
      statement rename(
          db_.get(),
          "UPDATE scores SET name = ?1, checksum = score_checksum(id, board, score, date, ?1)");
      rc = rename.ok() ? SQLITE_DONE : rename.prepare_result();
      if (rc == SQLITE_DONE) {
        sqlite3_bind_text(rename.get(), 1, player_.c_str(), -1, SQLITE_TRANSIENT);
        rc = rename.run();
      }
      ok = rc == SQLITE_DONE;
      if (!ok) why = error_text(db_.get(), rc);
    }
    if (ok) {
      statement put(db_.get(), "INSERT INTO player (name) VALUES (?1)");
      rc = put.ok() ? SQLITE_DONE : put.prepare_result();
      if (rc == SQLITE_DONE) {
        sqlite3_bind_text(put.get(), 1, player_.c_str(), -1, SQLITE_TRANSIENT);
        rc = put.run();
      }
      ok = rc == SQLITE_DONE;
      if (!ok) why = error_text(db_.get(), rc);
    }
    if (ok) ok = exec(db_.get(), "COMMIT", why, &rc);
    if (!ok) {
      // SQLite may have ended the transaction itself on a serious error; ROLLBACK is sent only
      // while one is open, and its message must not replace `why`.
      if (!sqlite3_get_autocommit(db_.get())) {
        std::string ignored;
        exec(db_.get(), "ROLLBACK", ignored);
      }
      log_(one_line("store: cannot save the player's name (" + folder_->path_of("ranking.db") +
                    "): " + why));
    }
    return ok;
  }

  std::string state() const override { return health_.state(db_ != nullptr); }

 private:
  // Needs an open database. Either all waiting rows go in or none: waiting_ and the rows' ids
  // change only after the commit, so after a failure the same rows can be inserted again.
  bool write_waiting(std::string& why, int& rc) {
    if (!exec(db_.get(), "BEGIN IMMEDIATE", why, &rc)) return false;
    statement put(db_.get(),
                  "INSERT INTO scores (board, score, date, name) VALUES (?1, ?2, ?3, ?4)");
    // The checksum takes in the row's id, known once it is in.
    statement sum(
        db_.get(),
        "UPDATE scores SET checksum = score_checksum(id, board, score, date, name) WHERE id = ?1");
    std::vector<std::int64_t> ids;
    // SQLITE_DONE means "go on" for the loop below; a statement that failed to prepare puts its
    // own code here and no row is tried.
    rc = !put.ok() ? put.prepare_result() : !sum.ok() ? sum.prepare_result() : SQLITE_DONE;
    for (std::size_t i : waiting_) {
      if (rc != SQLITE_DONE) break;
      const ranking_row& r = rows_[i];
      sqlite3_bind_int(put.get(), 1, r.board);
      sqlite3_bind_int64(put.get(), 2, r.score);
      sqlite3_bind_text(put.get(), 3, r.date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(put.get(), 4, r.name.c_str(), -1, SQLITE_TRANSIENT);
      rc = put.run();
      // Must be read before another insert on this connection. After a failed insert the value
      // means nothing, but the loop then stops and `ids` is not used.
      ids.push_back(sqlite3_last_insert_rowid(db_.get()));
      if (rc == SQLITE_DONE) {
        sqlite3_bind_int64(sum.get(), 1, ids.back());
        rc = sum.run();
      }
    }
    if (rc == SQLITE_DONE) exec(db_.get(), "COMMIT", why, &rc);
    // SQLITE_DONE is left from the last row and SQLITE_OK can come from the commit, so both count
    // as success.
    if (rc == SQLITE_DONE || rc == SQLITE_OK) {
      // ids[k] belongs to waiting_[k], as both follow the same loop; this replaces the negative
      // ids.
      for (std::size_t k = 0; k < waiting_.size(); ++k) rows_[waiting_[k]].id = ids[k];
      waiting_.clear();
      return true;
    }
    why = error_text(db_.get(), rc);
    if (!sqlite3_get_autocommit(db_.get())) {
      std::string ignored;
      exec(db_.get(), "ROLLBACK", ignored);
    }
    return false;
  }

  // Opened with no room on the disk: tried again, quietly, when there is a
  // score to write. The rows read again are those already in memory.
  void reopen() {
    std::vector<ranking_row> rows;
    std::string player;
    opened_file o = open_file(
        *folder_, ranking_kind(rows, player), [](const std::string&) {}, nullptr);
    // Still no room: the store stays as it was and the score goes on waiting.
    if (!o.db) return;
    db_ = std::move(o.db);
    log_(
        one_line("store: saving the ranking board again (" + folder_->path_of("ranking.db") + ")"));
  }

  std::vector<ranking_row> rows_;  // the file's, then this session's, in the order added
  std::string player_;             // the chosen name; empty before the first choice
  std::vector<std::size_t> waiting_;
  std::int64_t waiting_ids_ = 0;
  // Declared before db_, so the database handle is destroyed first and the folder is let go after
  // it.
  std::shared_ptr<data_folder> folder_;
  db_handle db_;
  save_health health_;
  log_fn log_;
};

}  // namespace

std::string tidy_player_name(const std::string& name) {
  std::string kept;
  // Drops control characters. As an unsigned char, a UTF-8 byte of 0x80 or more passes; as a
  // signed one it would be negative and fall under 0x20.
  for (unsigned char c : name)
    if (c >= 0x20 && c != 0x7f) kept += static_cast<char>(c);
  const auto first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return default_player_name;
  // Of "  Ann " the first letter is at 2 and the last at 4, so 3 bytes are kept. A name with
  // nothing but spaces has already become the default.
  kept = kept.substr(first, kept.find_last_not_of(' ') - first + 1);
  if (kept.size() > max_name_bytes) {
    std::size_t cut = max_name_bytes;
    // kept[cut] is the first byte to go. If it continues a character (bits 10xxxxxx), the cut
    // moves back to that character's first byte, so the whole character goes: with its second byte
    // at the limit, one byte less is kept.
    while (cut > 0 && (static_cast<unsigned char>(kept[cut]) & 0xC0) == 0x80)
      --cut;  // not inside a character
    kept.resize(cut);
  }
  return kept;
}

std::unique_ptr<ranking_store> make_memory_ranking_store() {
  return std::make_unique<kept_ranking>(std::vector<ranking_row>{}, "", nullptr, nullptr,
                                        "no data folder", [](const std::string&) {});
}

std::unique_ptr<ranking_store> open_ranking_store(const std::shared_ptr<data_folder>& folder,
                                                  const log_fn& log_to) {
  // Checks for an empty function once, so the store can call its log without a test.
  log_fn log = [log_to](const std::string& line) {
    if (log_to) log_to(one_line(line));
  };
  std::vector<ranking_row> rows;
  std::string player;
  // Fills `rows` and `player` through the kind's references, so it has to finish before they are
  // moved into the store. Without a database the store is still made, and keeps new scores in
  // memory.
  opened_file o = open_file(*folder, ranking_kind(rows, player), log, nullptr);
  return std::make_unique<kept_ranking>(std::move(rows), std::move(player), std::move(o.db), folder,
                                        o.reason, log);
}

// A folder that cannot be opened is no error for the caller: the reason is logged and a store in
// memory is returned, so the result is not null either way.
std::unique_ptr<ranking_store> open_ranking_store(const std::string& data_dir, const log_fn& log) {
  std::string problem;
  auto folder = data_folder::open(data_dir, problem);
  if (!folder) {
    if (log) log(one_line("store: " + problem + "; scores will not be saved"));
    return make_memory_ranking_store();
  }
  return open_ranking_store(folder, log);
}

}  // namespace engine
