// ranking.db: one table scores (id, board, score, date), format 1 in
// PRAGMA user_version (older files say 0 and have the same layout). Every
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

constexpr int format_version = 1;

std::string load_scores(sqlite3* db, int& rc, std::vector<ranking_row>& out) {
  const auto cols = columns_of(db, "scores");
  std::vector<ranking_row> found;
  if (cols.empty()) {
    out.clear();
    return "";
  }
  if (cols != std::vector<std::string>{"id", "board", "score", "date"}) {
    rc = SQLITE_CORRUPT;
    std::string names;
    for (const auto& c : cols) names += (names.empty() ? "" : ", ") + c;
    return "unexpected table layout: columns " + names;
  }
  const int version = user_version(db);
  if (version > format_version) {
    rc = SQLITE_READONLY;
    return "it is of a newer format (" + std::to_string(version) + ") than this game writes (" +
           std::to_string(format_version) + ")";
  }
  statement rows(db, "SELECT id, board, score, date FROM scores ORDER BY id");
  if (!rows.ok()) {
    rc = rows.prepare_result();
    return error_text(db, rc);
  }
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = rows.get();
    if (sqlite3_column_type(s, 1) != SQLITE_INTEGER || sqlite3_column_type(s, 2) != SQLITE_INTEGER ||
        sqlite3_column_type(s, 3) != SQLITE_TEXT) {
      rc = SQLITE_CORRUPT;
      return "a row has values of the wrong type";
    }
    const auto board = sqlite3_column_int64(s, 1);
    if (board < INT32_MIN || board > INT32_MAX) {
      rc = SQLITE_CORRUPT;
      return "a board number is out of range";
    }
    const auto* date = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
    found.push_back({static_cast<int>(board), sqlite3_column_int64(s, 2), date ? date : "",
                     sqlite3_column_int64(s, 0)});
  }
  if (rc != SQLITE_DONE) return error_text(db, rc);
  rc = SQLITE_OK;
  out = std::move(found);
  return "";
}

bool make_scores_table(sqlite3* db, std::string& why) {
  if (!columns_of(db, "scores").empty()) return true;
  return exec(db,
              "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT, board INTEGER NOT NULL, "
              "score INTEGER NOT NULL, date TEXT NOT NULL)",
              why) &&
         exec(db, "PRAGMA user_version = 1", why);
}

class kept_ranking final : public ranking_store {
 public:
  kept_ranking(std::vector<ranking_row> rows, db_handle db, std::shared_ptr<data_folder> folder,
               std::string reason, log_fn log)
      : rows_(std::move(rows)),
        folder_(std::move(folder)),
        db_(std::move(db)),
        reason_(std::move(reason)),
        log_(std::move(log)) {}

  ranking_row add(int board, std::int64_t score, const std::string& date) override {
    rows_.push_back({board, score, date, -(++waiting_ids_)});
    waiting_.push_back(rows_.size() - 1);
    retry();
    return rows_.back();
  }

  bool retry() override {
    if (waiting_.empty()) return true;
    if (!db_) return false;
    std::string why;
    int rc = SQLITE_OK;
    const bool ok = write_waiting(why, rc);
    if (!ok && !failing_) {
      log_(one_line("store: cannot save a score to the ranking board: " + why + " (" +
                    folder_->path_of("ranking.db") + "); it is kept and sent again"));
      sqlite3_busy_timeout(db_.get(), 0);  // wait once, not at every retry
    } else if (ok && failing_) {
      log_(one_line("store: saving the ranking board again (" + folder_->path_of("ranking.db") +
                    ")"));
      sqlite3_busy_timeout(db_.get(), busy_timeout_ms);
    }
    failing_ = !ok;
    if (!ok) why_ = (rc & 0xff) == SQLITE_FULL ? "disk full" : "cannot write: " + why;
    return ok;
  }

  std::vector<ranking_row> top(int board, int n) const override {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].board == board) order.push_back(i);
    // Best first; of equal scores the later row first.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      return rows_[a].score != rows_[b].score ? rows_[a].score > rows_[b].score : a > b;
    });
    std::vector<ranking_row> out;
    for (std::size_t i = 0; i < order.size() && static_cast<int>(i) < n; ++i)
      out.push_back(rows_[order[i]]);
    return out;
  }

  std::string state() const override {
    if (!db_) return "memory: " + reason_;
    return failing_ ? "memory: " + why_ : "saving";
  }

 private:
  bool write_waiting(std::string& why, int& rc) {
    if (!exec(db_.get(), "BEGIN IMMEDIATE", why, &rc)) return false;
    statement put(db_.get(), "INSERT INTO scores (board, score, date) VALUES (?1, ?2, ?3)");
    std::vector<std::int64_t> ids;
    rc = put.ok() ? SQLITE_DONE : put.prepare_result();
    for (std::size_t i : waiting_) {
      if (rc != SQLITE_DONE) break;
      const ranking_row& r = rows_[i];
      sqlite3_bind_int(put.get(), 1, r.board);
      sqlite3_bind_int64(put.get(), 2, r.score);
      sqlite3_bind_text(put.get(), 3, r.date.c_str(), -1, SQLITE_TRANSIENT);
      rc = put.run();
      ids.push_back(sqlite3_last_insert_rowid(db_.get()));
    }
    if (rc == SQLITE_DONE) exec(db_.get(), "COMMIT", why, &rc);
    if (rc == SQLITE_DONE || rc == SQLITE_OK) {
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

  std::vector<ranking_row> rows_;  // the file's, then this session's, in the order added
  std::vector<std::size_t> waiting_;
  std::int64_t waiting_ids_ = 0;
  std::shared_ptr<data_folder> folder_;
  db_handle db_;
  std::string reason_;
  log_fn log_;
  bool failing_ = false;
  std::string why_;
};

}  // namespace

std::unique_ptr<ranking_store> make_memory_ranking_store() {
  return std::make_unique<kept_ranking>(std::vector<ranking_row>{}, nullptr, nullptr,
                                        "no data folder", nullptr);
}

std::unique_ptr<ranking_store> open_ranking_store(const std::shared_ptr<data_folder>& folder,
                                                  const log_fn& log_to) {
  log_fn log = [log_to](const std::string& line) {
    if (log_to) log_to(one_line(line));
  };
  std::vector<ranking_row> rows;
  file_kind kind;
  kind.name = "ranking.db";
  kind.what = "scores";
  kind.tells_folder_reason = false;
  kind.load = [&rows](sqlite3* db, bool, int& rc) { return load_scores(db, rc, rows); };
  kind.prepare = make_scores_table;
  opened_file o = open_file(*folder, kind, log, nullptr);
  return std::make_unique<kept_ranking>(std::move(rows), std::move(o.db), folder, o.reason, log);
}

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
