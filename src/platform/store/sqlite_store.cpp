// progress.db: one table of (key, kind, bits, checksum) rows in WAL mode.
//
// Floats are kept as their 32 raw bits in an INTEGER column, because a REAL
// column turns -0.0 into +0.0 and NaN into NULL. Keys and values only ever
// reach SQLite as bound parameters.
//
// Format: PRAGMA user_version 2 = every row carries the checksum of its key,
// kind and bits, checked for every row at open (SQLite checks pages, not the
// bytes of a record). Version 0 is the older layout without checksums: it is
// read as it is and gains them in the first commit that writes.
//
// Durability: WAL with synchronous=FULL, so a commit that returned is on the
// disk; the -wal is checkpointed into the file every 30 s of committing play
// and when the app asks (going to the background, losing focus).
#include "platform/store/sqlite_store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "platform/base/std_compat.h"
#include "platform/store/data_folder.h"
#include "platform/store/kept_values.h"
#include "platform/store/sqlite_file.h"

namespace engine {
namespace {

using namespace sqlite_files;

constexpr int kind_int = 0;
constexpr int kind_float = 1;
constexpr int format_version = 2;
constexpr auto checkpoint_every = std::chrono::seconds(30);

std::uint32_t bits_of(const stored_value& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return static_cast<std::uint32_t>(*i);
  return compat::bit_cast<std::uint32_t>(std::get<float>(v));
}
int kind_of(const stored_value& v) {
  return std::holds_alternative<std::int32_t>(v) ? kind_int : kind_float;
}

// What open found in the file.
struct progress_rows {
  std::map<std::string, stored_value> values;
  bool needs_checksums = false;  // an older file: migrated at the first commit
};

std::string join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Reads every row; a row that is not (text, 0|1, 32-bit value, its checksum) damages the file.
std::string load_rows(sqlite3* db, int& rc, progress_rows& out) {
  const auto cols = columns_of(db, "progress");
  const int version = user_version(db);
  progress_rows found;
  if (cols.empty()) {  // a fresh file, or one with other tables only
    out = found;
    return "";
  }
  const std::vector<std::string> current = {"key", "kind", "bits", "checksum"};
  const std::vector<std::string> older = {"key", "kind", "bits"};
  if (cols != current && cols != older) {
    rc = SQLITE_CORRUPT;
    return "unexpected table layout: columns " + join(cols);
  }
  if (version > format_version) {
    rc = SQLITE_READONLY;
    return "it is of a newer format (" + std::to_string(version) + ") than this game writes (" +
           std::to_string(format_version) + ")";
  }
  const bool summed = cols == current;
  if (version == format_version && !summed) {
    rc = SQLITE_CORRUPT;
    return "a format 2 file without checksums";
  }
  found.needs_checksums = version < format_version;
  statement rows(db, summed ? "SELECT key, kind, bits, checksum FROM progress"
                            : "SELECT key, kind, bits FROM progress");
  if (!rows.ok()) {
    rc = rows.prepare_result();
    return "unexpected table layout: " + error_text(db, rc);
  }
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = rows.get();
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT || sqlite3_column_type(s, 1) != SQLITE_INTEGER ||
        sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
      rc = SQLITE_CORRUPT;
      return "a row has values of the wrong type";
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    const auto kind = sqlite3_column_int64(s, 1);
    const auto bits = sqlite3_column_int64(s, 2);
    stored_value v;
    if (kind == kind_int && bits >= std::numeric_limits<std::int32_t>::min() &&
        bits <= std::numeric_limits<std::int32_t>::max()) {
      v = static_cast<std::int32_t>(bits);
    } else if (kind == kind_float && bits >= 0 &&
               bits <= std::numeric_limits<std::uint32_t>::max()) {
      v = compat::bit_cast<float>(static_cast<std::uint32_t>(bits));
    } else {
      rc = SQLITE_CORRUPT;
      return "the value of \"" + key + "\" is out of range";
    }
    if (summed && !found.needs_checksums &&
        (sqlite3_column_type(s, 3) != SQLITE_INTEGER ||
         sqlite3_column_int64(s, 3) != value_checksum(key, kind_of(v), bits_of(v)))) {
      rc = SQLITE_CORRUPT;
      return "the checksum of \"" + key + "\" does not match its value";
    }
    found.values.emplace(std::move(key), v);
  }
  if (rc != SQLITE_DONE) return error_text(db, rc);
  rc = SQLITE_OK;
  out = std::move(found);
  return "";
}

bool make_table(sqlite3* db, std::string& why) {
  if (!columns_of(db, "progress").empty()) return true;
  return exec(db,
              "CREATE TABLE progress ("
              " key TEXT PRIMARY KEY NOT NULL,"
              " kind INTEGER NOT NULL,"
              " bits INTEGER NOT NULL,"
              " checksum INTEGER NOT NULL) WITHOUT ROWID",
              why) &&
         exec(db, "PRAGMA user_version = 2", why);
}

class sqlite_progress_file final : public progress_file {
 public:
  sqlite_progress_file(db_handle db, std::shared_ptr<data_folder> folder, bool needs_checksums,
                       log_fn log)
      : folder_(std::move(folder)),
        db_(std::move(db)),
        path_(folder_->path_of("progress.db")),
        log_(std::move(log)),
        needs_checksums_(needs_checksums),
        begin_(db_.get(), "BEGIN IMMEDIATE"),
        end_(db_.get(), "COMMIT"),
        undo_(db_.get(), "ROLLBACK"),
        last_checkpoint_(std::chrono::steady_clock::now()) {}

  bool write(const std::vector<value_change>& changes) override {
    std::string why;
    int rc = SQLITE_OK;
    bool ok = write_all(changes, why, rc);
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
    if (!ok) {
      // SQLite says "I/O error" for a write refused by a quota or a file-size limit.
      if ((rc & 0xff) == SQLITE_IOERR &&
          (folder_->out_of_room("progress.db") || folder_->out_of_room("progress.db-wal"))) {
        rc = SQLITE_FULL;
      }
      switch (rc & 0xff) {
        case SQLITE_FULL:
          why_ = "disk full";
          break;
        case SQLITE_READONLY:
          why_ = "read-only";
          break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
          why_ = "another program holds progress.db";
          break;
        default:
          why_ = "cannot write: " + why;
          break;
      }
    }
    if (ok && std::chrono::steady_clock::now() - last_checkpoint_ >= checkpoint_every) checkpoint();
    return ok;
  }

  bool checkpoint() override {
    last_checkpoint_ = std::chrono::steady_clock::now();
    int rc =
        sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return rc == SQLITE_OK;
  }

  std::string state() const override { return failing_ ? "memory: " + why_ : "saving"; }

 private:
  bool write_all(const std::vector<value_change>& changes, std::string& why, int& rc) {
    for (const auto* s : {&begin_, &end_, &undo_}) {
      if (!s->ok()) {
        rc = s->prepare_result();
        why = error_text(db_.get(), rc);
        return false;
      }
    }
    rc = begin_.run();
    if (rc != SQLITE_DONE) {
      why = error_text(db_.get(), rc);
      return false;
    }
    if (needs_checksums_) rc = add_checksums();
    if (rc == SQLITE_DONE && !put_) {
      put_ = std::make_unique<statement>(
          db_.get(),
          "INSERT OR REPLACE INTO progress (key, kind, bits, checksum) VALUES (?1, ?2, ?3, ?4)");
      drop_ = std::make_unique<statement>(db_.get(), "DELETE FROM progress WHERE key = ?1");
      if (!put_->ok() || !drop_->ok()) {
        rc = put_->ok() ? drop_->prepare_result() : put_->prepare_result();
        put_.reset();
        drop_.reset();
      }
    }
    for (const auto& c : changes) {
      if (rc != SQLITE_DONE) break;
      rc = c.value ? put(c.key, *c.value) : drop(c.key);
    }
    if (rc == SQLITE_DONE) rc = end_.run();
    if (rc == SQLITE_DONE) {
      needs_checksums_ = false;
      return true;
    }
    why = error_text(db_.get(), rc);
    if (!sqlite3_get_autocommit(db_.get())) undo_.run();  // SQLite may have rolled back already
    if (needs_checksums_) {
      put_.reset();  // made against a layout that was rolled back
      drop_.reset();
    }
    return false;
  }

  // An older file gains its checksums inside the first transaction that writes.
  int add_checksums() {
    std::string why;
    int rc = SQLITE_DONE;
    if (columns_of(db_.get(), "progress").size() == 3 &&
        !exec(db_.get(), "ALTER TABLE progress ADD COLUMN checksum INTEGER", why, &rc)) {
      return rc;
    }
    std::vector<std::pair<std::string, stored_value>> rows;
    {
      statement all(db_.get(), "SELECT key, kind, bits FROM progress");
      if (!all.ok()) return all.prepare_result();
      while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(all.get(), 0));
        std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(all.get(), 0)));
        const auto bits = static_cast<std::uint32_t>(sqlite3_column_int64(all.get(), 2));
        stored_value v = sqlite3_column_int64(all.get(), 1) == kind_int
                             ? stored_value(static_cast<std::int32_t>(bits))
                             : stored_value(compat::bit_cast<float>(bits));
        rows.emplace_back(std::move(key), v);
      }
      if (rc != SQLITE_DONE) return rc;
    }
    statement sum(db_.get(), "UPDATE progress SET checksum = ?1 WHERE key = ?2");
    if (!sum.ok()) return sum.prepare_result();
    for (const auto& [key, v] : rows) {
      sqlite3_bind_int64(sum.get(), 1, value_checksum(key, kind_of(v), bits_of(v)));
      sqlite3_bind_text(sum.get(), 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if ((rc = sum.run()) != SQLITE_DONE) return rc;
    }
    exec(db_.get(), "PRAGMA user_version = 2", why, &rc);
    return rc == SQLITE_OK ? SQLITE_DONE : rc;
  }

  int put(const std::string& key, const stored_value& v) {
    sqlite3_stmt* s = put_->get();
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, kind_of(v));
    if (const auto* i = std::get_if<std::int32_t>(&v)) {
      sqlite3_bind_int64(s, 3, *i);
    } else {
      sqlite3_bind_int64(s, 3, bits_of(v));
    }
    sqlite3_bind_int64(s, 4, value_checksum(key, kind_of(v), bits_of(v)));
    return put_->run();
  }

  int drop(const std::string& key) {
    sqlite3_bind_text(drop_->get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return drop_->run();
  }

  std::shared_ptr<data_folder> folder_;  // held open (and locked) while the file is
  db_handle db_;  // declared before the statements: they are finalized before it closes
  std::string path_;
  log_fn log_;
  bool needs_checksums_;
  statement begin_, end_, undo_;
  std::unique_ptr<statement> put_, drop_;
  bool failing_ = false;
  std::string why_;
  std::chrono::steady_clock::time_point last_checkpoint_;
};

// The file could not be opened for want of room at the start: play goes on
// in memory, and a commit now and then tries to open it again, as a commit
// during play tries again after the disk filled. Once it opens, the changes
// kept meanwhile are written as any commit's.
class reopening_file final : public progress_file {
 public:
  using opener = std::function<std::unique_ptr<progress_file>()>;
  reopening_file(opener open, std::string reason, std::string path, log_fn log)
      : open_(std::move(open)),
        reason_(std::move(reason)),
        path_(std::move(path)),
        log_(std::move(log)) {}

  bool write(const std::vector<value_change>& changes) override {
    if (!file_ && std::chrono::steady_clock::now() >= next_try_) {
      next_try_ = std::chrono::steady_clock::now() + retry_every;
      file_ = open_();
      if (file_) log_("store: saving progress again (" + path_ + ")");
    }
    return file_ && file_->write(changes);
  }
  bool checkpoint() override { return file_ && file_->checkpoint(); }
  std::string state() const override { return file_ ? file_->state() : "memory: " + reason_; }

 private:
  static constexpr auto retry_every = std::chrono::seconds(1);
  opener open_;
  std::unique_ptr<progress_file> file_;
  std::string reason_, path_;
  log_fn log_;
  std::chrono::steady_clock::time_point next_try_ = std::chrono::steady_clock::now() + retry_every;
};

// progress.db's kind: its rows are read into `rows`.
file_kind progress_kind(progress_rows& rows) {
  file_kind kind;
  kind.name = "progress.db";
  kind.what = "progress";
  kind.load = [&rows](sqlite3* db, bool, int& rc) { return load_rows(db, rc, rows); };
  kind.prepare = make_table;
  return kind;
}

}  // namespace

std::int64_t value_checksum(const std::string& key, int kind, std::uint32_t bits) {
  return row_checksum().text(key).byte(static_cast<unsigned char>(kind)).number(bits, 4).value();
}

std::unique_ptr<store> open_sqlite_store(const std::shared_ptr<data_folder>& folder,
                                         const log_fn& log_to, const char* vfs) {
  log_fn log = [log_to](const std::string& line) {
    if (log_to) log_to(one_line(line));
  };
  progress_rows rows;
  opened_file o = open_file(*folder, progress_kind(rows), log, vfs);
  if (!o.db && o.reason == "disk full") {
    // Tried again quietly: the first attempt said why it failed.
    auto again = [folder, log, vfs]() -> std::unique_ptr<progress_file> {
      progress_rows found;
      opened_file next = open_file(
          *folder, progress_kind(found), [](const std::string&) {}, vfs);
      if (!next.db) return nullptr;
      return std::make_unique<sqlite_progress_file>(std::move(next.db), folder,
                                                    found.needs_checksums, log);
    };
    auto file =
        std::make_unique<reopening_file>(again, o.reason, folder->path_of("progress.db"), log);
    return make_kept_store(std::move(rows.values), std::move(file));
  }
  if (!o.db) return make_kept_store(std::move(rows.values), nullptr, o.reason);
  auto file =
      std::make_unique<sqlite_progress_file>(std::move(o.db), folder, rows.needs_checksums, log);
  return make_kept_store(std::move(rows.values), std::move(file));
}

std::unique_ptr<store> open_sqlite_store(const std::string& data_dir, const log_fn& log,
                                         const char* vfs) {
  std::string problem;
  auto folder = data_folder::open(data_dir, problem);
  if (!folder) {
    if (log) log(one_line("store: " + problem + "; progress will not be saved"));
    return make_kept_store({}, nullptr, "no data folder");
  }
  return open_sqlite_store(folder, log, vfs);
}

std::unique_ptr<store> open_store(const std::shared_ptr<data_folder>& folder, const log_fn& log) {
  return open_sqlite_store(folder, log, nullptr);
}

std::unique_ptr<store> open_store(const std::string& data_dir, const log_fn& log) {
  return open_sqlite_store(data_dir, log, nullptr);
}

}  // namespace engine
