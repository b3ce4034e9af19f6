// progress.db: one table of (key, kind, bits) rows in WAL mode.
//
// Floats are kept as their 32 raw bits in an INTEGER column, because a REAL
// column turns -0.0 into +0.0 and NaN into NULL. Keys and values only ever
// reach SQLite as bound parameters.
//
// Durability: WAL with synchronous=NORMAL. A commit is safe once COMMIT
// returns against the process being killed (the WAL is in the OS cache and a
// half-written transaction is discarded on the next open). After a power cut
// the last few commits may be rolled back, but the file is never left damaged.
#include "platform/store/sqlite_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <utility>

#include "platform/store/kept_values.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using log_fn = std::function<void(const std::string&)>;

constexpr int kind_int = 0;
constexpr int kind_float = 1;
// Another program may hold the write lock for a moment; wait this long for it.
constexpr int busy_timeout_ms = 1000;

std::string error_text(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
  return text;
}

// One prepared statement, finalized with its owner.
class statement {
 public:
  statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~statement() { sqlite3_finalize(stmt_); }
  statement(const statement&) = delete;
  statement& operator=(const statement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK && stmt_; }
  int prepare_result() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }

  // Runs to completion (for statements without rows); leaves it ready to run again.
  int run() {
    int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc == SQLITE_ROW ? SQLITE_DONE : rc;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

struct db_closer {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using db_handle = std::unique_ptr<sqlite3, db_closer>;

// How an open attempt ended.
enum class open_result {
  ok,
  damaged,     // not a database, malformed, or not our table: set it aside
  unreadable,  // cannot be opened: a read-only folder, or a file we may not read
  busy,        // another program holds it locked
  failed,      // disk full, I/O error: nothing says the file is bad, so leave it be
};

struct opened {
  open_result result = open_result::ok;
  std::string why;
  db_handle db;
  std::map<std::string, stored_value> values;
};

opened fail(open_result r, std::string why) {
  opened o;
  o.result = r;
  o.why = std::move(why);
  return o;
}

// Sorts an SQLite failure into what the store does about it.
open_result classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return open_result::busy;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return open_result::unreadable;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a table of another layout
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
      return open_result::damaged;
    default:
      return open_result::failed;
  }
}

// Reads every row; a row that is not (text, 0|1, 32-bit value) damages the file.
bool load_rows(sqlite3* db, std::map<std::string, stored_value>& out, std::string& why, int& rc) {
  statement rows(db, "SELECT key, kind, bits FROM progress");
  if (!rows.ok()) {
    rc = rows.prepare_result();
    why = "unexpected table layout: " + error_text(db, rc);
    return false;
  }
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = rows.get();
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 1) != SQLITE_INTEGER ||
        sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
      rc = SQLITE_CORRUPT;
      why = "a row has values of the wrong type";
      return false;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    auto kind = sqlite3_column_int64(s, 1);
    auto bits = sqlite3_column_int64(s, 2);
    if (kind == kind_int && bits >= std::numeric_limits<std::int32_t>::min() &&
        bits <= std::numeric_limits<std::int32_t>::max()) {
      out.emplace(std::move(key), static_cast<std::int32_t>(bits));
    } else if (kind == kind_float && bits >= 0 &&
               bits <= std::numeric_limits<std::uint32_t>::max()) {
      out.emplace(std::move(key), std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    } else {
      rc = SQLITE_CORRUPT;
      why = "the value of \"" + key + "\" is out of range";
      return false;
    }
  }
  if (rc != SQLITE_DONE) {
    why = error_text(db, rc);
    return false;
  }
  return true;
}

bool exec(sqlite3* db, const char* sql, int& rc, std::string& why) {
  statement s(db, sql);
  rc = s.ok() ? s.run() : s.prepare_result();
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return true;
  why = error_text(db, rc);
  return false;
}

// Opens and checks the file without changing it, then switches it to WAL and
// makes sure the table exists.
opened open_file(const fs::path& path, const char* vfs) {
  std::error_code ec;
  auto status = fs::status(path, ec);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    return fail(open_result::damaged,
                fs::is_directory(status) ? "a folder is in its place" : "not a regular file");
  }

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, vfs);
  db_handle db(raw);
  if (rc != SQLITE_OK) return fail(classify(rc), error_text(raw, rc));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, busy_timeout_ms);
  // A damaged file is set aside as it is: no checkpoint when we close it.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  std::string why;
  {
    statement check(raw, "PRAGMA quick_check");
    if (!check.ok())
      return fail(classify(check.prepare_result()), error_text(raw, check.prepare_result()));
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return fail(classify(rc), error_text(raw, rc));
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    std::string verdict = first ? first : "";
    if (verdict != "ok") return fail(open_result::damaged, "integrity check: " + verdict);
  }

  bool has_table = false;
  {
    statement table(raw, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'progress'");
    if (!table.ok())
      return fail(classify(table.prepare_result()), error_text(raw, table.prepare_result()));
    rc = sqlite3_step(table.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail(classify(rc), error_text(raw, rc));
    has_table = rc == SQLITE_ROW;
  }

  opened o;
  if (has_table && !load_rows(raw, o.values, why, rc)) return fail(classify(rc), why);

  statement wal(raw, "PRAGMA journal_mode = WAL");
  if (!wal.ok()) return fail(classify(wal.prepare_result()), error_text(raw, wal.prepare_result()));
  rc = sqlite3_step(wal.get());
  if (rc != SQLITE_ROW) return fail(classify(rc), error_text(raw, rc));
  const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(wal.get(), 0));
  if (!mode || std::string(mode) != "wal") {
    return fail(open_result::unreadable,
                "cannot switch to WAL mode (" + std::string(mode ? mode : "?") + ")");
  }
  sqlite3_reset(wal.get());

  if (!exec(raw, "PRAGMA synchronous = NORMAL", rc, why)) return fail(classify(rc), why);
  if (!has_table && !exec(raw,
                          "CREATE TABLE IF NOT EXISTS progress ("
                          " key TEXT PRIMARY KEY NOT NULL,"
                          " kind INTEGER NOT NULL,"
                          " bits INTEGER NOT NULL) WITHOUT ROWID",
                          rc, why)) {
    return fail(classify(rc), why);
  }
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  o.db = std::move(db);
  return o;
}

// Whether a file can be made in the folder: tells a read-only folder from a bad file.
bool folder_writable(const fs::path& dir) {
  auto probe = dir / ("progress.db.probe-" + std::to_string(::getpid()));
  std::ofstream out(probe);
  out << "probe";
  out.close();
  bool ok = !out.fail();
  std::error_code ec;
  fs::remove(probe, ec);
  return ok;
}

std::string utc_stamp() {
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &tm);
  return text;
}

// Renames the file (and its -wal and -shm, so the copy stays readable) to
// progress.db.damaged-<time>. Never deletes anything.
bool set_aside(const fs::path& path, fs::path& aside, std::string& why) {
  std::error_code ec;
  std::string base = path.string() + ".damaged-" + utc_stamp();
  aside = base;
  for (int n = 2; fs::symlink_status(aside, ec).type() != fs::file_type::not_found; ++n) {
    aside = base + "-" + std::to_string(n);
  }
  fs::rename(path, aside, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  for (const char* side : {"-wal", "-shm", "-journal"}) {
    fs::path from = path.string() + side;
    if (fs::symlink_status(from, ec).type() == fs::file_type::not_found) continue;
    fs::rename(from, aside.string() + side, ec);
  }
  return true;
}

class sqlite_progress_file final : public progress_file {
 public:
  sqlite_progress_file(db_handle db, std::string path, log_fn log)
      : db_(std::move(db)),
        path_(std::move(path)),
        log_(std::move(log)),
        begin_(db_.get(), "BEGIN IMMEDIATE"),
        put_(db_.get(), "INSERT OR REPLACE INTO progress (key, kind, bits) VALUES (?1, ?2, ?3)"),
        drop_(db_.get(), "DELETE FROM progress WHERE key = ?1"),
        end_(db_.get(), "COMMIT"),
        undo_(db_.get(), "ROLLBACK") {}

  bool write(const std::vector<value_change>& changes) override {
    std::string why;
    bool ok = write_all(changes, why);
    if (!ok && !failing_) {
      log_("store: cannot save progress: " + why + " (" + path_ + ")");
      // Another program may keep the file locked for long: wait for it once,
      // not in every frame, and just try again at the next commit.
      sqlite3_busy_timeout(db_.get(), 0);
    } else if (ok && failing_) {
      log_("store: saving progress again (" + path_ + ")");
      sqlite3_busy_timeout(db_.get(), busy_timeout_ms);
    }
    failing_ = !ok;
    return ok;
  }

 private:
  bool write_all(const std::vector<value_change>& changes, std::string& why) {
    for (const auto* s : {&begin_, &put_, &drop_, &end_, &undo_}) {
      if (!s->ok()) {
        why = error_text(db_.get(), s->prepare_result());
        return false;
      }
    }
    int rc = begin_.run();
    if (rc != SQLITE_DONE) {
      why = error_text(db_.get(), rc);
      return false;
    }
    for (const auto& c : changes) {
      rc = c.value ? put(c.key, *c.value) : drop(c.key);
      if (rc != SQLITE_DONE) break;
    }
    if (rc == SQLITE_DONE) rc = end_.run();
    if (rc == SQLITE_DONE) return true;
    why = error_text(db_.get(), rc);
    if (!sqlite3_get_autocommit(db_.get())) undo_.run();  // SQLite may have rolled back already
    return false;
  }

  int put(const std::string& key, const stored_value& v) {
    sqlite3_stmt* s = put_.get();
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
      sqlite3_bind_int(s, 2, kind_int);
      sqlite3_bind_int64(s, 3, *i);
    } else {
      sqlite3_bind_int(s, 2, kind_float);
      sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(std::get<float>(v)));
    }
    return put_.run();
  }

  int drop(const std::string& key) {
    sqlite3_bind_text(drop_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return drop_.run();
  }

  db_handle db_;  // declared first: the statements below are finalized before it closes
  std::string path_;
  log_fn log_;
  statement begin_, put_, drop_, end_, undo_;
  bool failing_ = false;
};

// Log lines carry text from the file (keys, SQLite's own reports): keep each on one line.
std::string one_line(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return out;
}

}  // namespace

std::unique_ptr<store> open_sqlite_store(const std::string& data_dir, const log_fn& log_to,
                                         const char* vfs) {
  log_fn log = [log_to](const std::string& line) {
    if (log_to) log_to(one_line(line));
  };
  const std::string not_saved = "; progress will not be saved";
  fs::path dir(data_dir.empty() ? "." : data_dir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    std::string why = ec ? ec.message() : "not a folder";
    log("store: cannot create data folder " + dir.string() + " (" + why + ")" + not_saved);
    return make_memory_store();
  }

  fs::path path = dir / "progress.db";
  bool existed = fs::symlink_status(path, ec).type() != fs::file_type::not_found;
  opened o = open_file(path, vfs);

  if (o.result == open_result::unreadable && (!existed || !folder_writable(dir))) {
    log("store: cannot write to data folder " + dir.string() + " (" + o.why + ")" + not_saved);
    return make_memory_store();
  }
  if (o.result == open_result::busy) {
    log("store: " + path.string() + " is in use by another program (" + o.why + ")" + not_saved);
    return make_memory_store();
  }
  if (o.result == open_result::failed) {
    log("store: cannot open " + path.string() + " (" + o.why + ")" + not_saved);
    return make_memory_store();
  }
  if (o.result != open_result::ok) {  // damaged, or a file we may not read in a folder we can write
    fs::path aside;
    std::string why;
    if (!set_aside(path, aside, why)) {
      log("store: " + path.string() + " is damaged (" + o.why + ") and cannot be moved aside (" +
          why + ")" + not_saved);
      return make_memory_store();
    }
    std::string damaged = o.why;
    o = open_file(path, vfs);
    if (o.result != open_result::ok) {
      log("store: " + path.string() + " is damaged (" + damaged + "); moved it aside to " +
          aside.string() + ", but a fresh store cannot be made (" + o.why + ")" + not_saved);
      return make_memory_store();
    }
    log("store: " + path.string() + " is damaged (" + damaged + "); moved it aside to " +
        aside.string() + " and started a fresh store");
  }
  auto file = std::make_unique<sqlite_progress_file>(std::move(o.db), path.string(), log);
  return make_kept_store(std::move(o.values), std::move(file));
}

std::unique_ptr<store> open_store(const std::string& data_dir, const log_fn& log) {
  return open_sqlite_store(data_dir, log, nullptr);
}

}  // namespace engine
