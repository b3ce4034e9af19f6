// What every SQLite file of the data folder shares (progress.db and
// ranking.db alike): how it is opened, checked, set aside when damaged, and
// told apart from a file that is only out of reach. Private to the store.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/data_folder.h"

namespace engine::sqlite_files {

using log_fn = std::function<void(const std::string&)>;

// Another program may hold the write lock for a moment; wait this long for it.
constexpr int busy_timeout_ms = 1000;

std::string error_text(sqlite3* db, int rc);
// Log lines carry text from files (keys, SQLite's own reports): keep each on one line.
std::string one_line(const std::string& text);

// The checksum a stored row carries (FNV-1a over its fields, numbers
// little-endian, texts after their length), so that a changed byte anywhere
// in a row reads as damage: SQLite checks pages, not the bytes of a record.
class row_checksum {
 public:
  row_checksum& byte(unsigned char c) {
    h_ ^= c;
    h_ *= 0x100000001b3ull;
    return *this;
  }
  row_checksum& number(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) byte(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  row_checksum& text(const std::string& t) {
    number(static_cast<std::uint32_t>(t.size()), 4);
    for (char c : t) byte(static_cast<unsigned char>(c));
    return *this;
  }
  std::int64_t value() const { return static_cast<std::int64_t>(h_); }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ull;
};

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

// Runs SQL without rows; false with `why` (and `rc`) when it fails.
bool exec(sqlite3* db, const char* sql, std::string& why, int* rc = nullptr);
int user_version(sqlite3* db);
// The column names of `table`, in order; empty when there is no such table.
std::vector<std::string> columns_of(sqlite3* db, const char* table);

// The file layer every store file goes through: the system's own, except
// that a link, FIFO, device or folder under a file's name is never opened,
// and names reached through the folder (long paths) are kept as given.
const char* folder_vfs();

// One kind of file kept in the data folder.
struct file_kind {
  std::string name;  // "progress.db"
  std::string what;  // what the log says is not saved: "progress", "scores"
  // The folder's own reason for saving nothing (another copy, read-only) is
  // told by the progress store; another kind keeps quiet about it.
  bool tells_folder_reason = true;
  // Reads a file that opened and passed its check: "" when it is ours,
  // else why it is damage (a table of another layout, a row failing its
  // check). `writable` false: it is only being read. Writes nothing. On
  // failure `rc` sorts it: SQLITE_CORRUPT for damage, else SQLite's code.
  std::function<std::string(sqlite3* db, bool writable, int& rc)> load;
  // Makes a writable file ready (the tables of a fresh file). False with `why`.
  std::function<bool(sqlite3* db, std::string& why)> prepare;
};

struct opened_file {
  db_handle db;  // the writable file; null when nothing reaches the disk
  // With no db: the REASON of `memory: REASON`.
  std::string reason;
};

// How saving to one side file stands, for the store's `state` answer:
// "saving", or "memory: REASON" with why it was never opened (`reason`) or
// why its last write failed.
struct save_health {
  std::string reason;
  bool failing = false;
  std::string why;

  std::string state(bool open) const {
    if (!open) return "memory: " + reason;
    return failing ? "memory: " + why : "saving";
  }
  // After a write: `error` and `rc` say why one failed.
  void wrote(bool ok, int rc, const std::string& error) {
    failing = !ok;
    if (!ok) why = (rc & 0xff) == SQLITE_FULL ? "disk full" : "cannot write: " + error;
  }
};

// Opens the kind's file in `folder` by its rules, logging one line for
// anything set aside or out of reach. `vfs`: null for folder_vfs(); tests
// pass a layer stacked on it. When the result has no db, `load` may still
// have read the file's values (a read-only view).
opened_file open_file(const data_folder& folder, const file_kind& kind, const log_fn& log,
                      const char* vfs);

}  // namespace engine::sqlite_files
