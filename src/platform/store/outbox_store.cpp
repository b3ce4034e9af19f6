// outbox.db: the table sends (one row a send, its request body as first
// written), the table player (the one row of the service's id and name) and
// the table settings (the service's address). Every row is read at open;
// each change is written in its own transaction, or waits and is written
// with the next.
#include "platform/store/outbox_store.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "platform/store/data_folder.h"
#include "platform/store/sqlite_file.h"

namespace engine {

namespace {

using namespace sqlite_files;

// In the order of send_state: send_state_text indexes this by the enum's value and send_state_of
// casts the index back, so "checking" at index 2 is send_state::checking. The words are also what
// the state column holds; changing one makes older rows unreadable to load_outbox.
constexpr std::array<const char*, 6> state_names{"waiting",  "sent",     "checking",
                                                 "verified", "rejected", "unverified"};
// Must match the CREATE TABLE in make_tables name for name and in order, since load_outbox refuses
// a sends table whose columns differ.
const std::vector<std::string> send_columns{"id",    "board",  "value", "body",    "run_id",
                                            "state", "reason", "made",  "attempts"};

// The text is fetched before its length, because sqlite3_column_bytes then counts the UTF-8 form
// just made. Taking the length keeps a NUL byte inside the text; an SQL NULL becomes an empty
// string.
std::string text_at(sqlite3_stmt* s, int col) {
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

struct contents {
  std::vector<outbox_record> sends;
  online_player player;
  std::optional<std::string> address;
};

// Reads into `found` and moves it to `out` only at the end, so a failure halfway leaves `out`
// untouched. The result is the error text, empty on success, with the SQLite code in `rc`. A file
// with no sends table is a new one and loads as empty.
std::string load_outbox(sqlite3* db, int& rc, contents& out) {
  const auto cols = columns_of(db, "sends");
  if (cols.empty()) return "";
  if (cols != send_columns) {
    rc = SQLITE_CORRUPT;
    return "unexpected table layout of sends";
  }
  statement rows(db,
                 "SELECT id, board, value, body, run_id, state, reason, made, attempts FROM sends "
                 "ORDER BY id");
  if (!rows.ok()) {
    rc = rows.prepare_result();
    return error_text(db, rc);
  }
  contents found;
  while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = rows.get();
    outbox_record r;
    r.id = sqlite3_column_int64(s, 0);
    r.board = text_at(s, 1);
    r.value = text_at(s, 2);
    r.body = text_at(s, 3);
    r.run_id = text_at(s, 4);
    // One unknown state refuses the whole file; guessing a state could send a finished run again
    // or drop a waiting one.
    const auto state = send_state_of(text_at(s, 5));
    if (!state) {
      rc = SQLITE_CORRUPT;
      return "a send has an unknown state";
    }
    r.state = *state;
    r.reason = text_at(s, 6);
    r.made = sqlite3_column_int64(s, 7);
    r.attempts = sqlite3_column_int(s, 8);
    found.sends.push_back(std::move(r));
  }
  if (rc != SQLITE_DONE) return error_text(db, rc);
  rc = SQLITE_OK;
  // The player and the address are optional: a missing table or row leaves the empty player or
  // nullopt, and the sends still load.
  statement player(db, "SELECT id, name FROM player LIMIT 1");
  if (player.ok() && sqlite3_step(player.get()) == SQLITE_ROW)
    found.player = {text_at(player.get(), 0), text_at(player.get(), 1)};
  statement address(db, "SELECT value FROM settings WHERE key = 'address'");
  if (address.ok() && sqlite3_step(address.get()) == SQLITE_ROW)
    found.address = text_at(address.get(), 0);
  out = std::move(found);
  return "";
}

// Each step does nothing when its table is there already, so this can run on new and existing
// files alike. The version number comes last, after all three tables exist.
bool make_tables(sqlite3* db, std::string& why) {
  return exec(
             db,
             "CREATE TABLE IF NOT EXISTS sends (id INTEGER PRIMARY KEY, board TEXT NOT NULL, value "
             "TEXT NOT NULL, "
             "body TEXT NOT NULL, run_id TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT NULL, "
             "made INTEGER NOT NULL, attempts INTEGER NOT NULL)",
             why) &&
         exec(db, "CREATE TABLE IF NOT EXISTS player (id TEXT NOT NULL, name TEXT NOT NULL)",
              why) &&
         exec(db, "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
              why) &&
         exec(db, "PRAGMA user_version = 1", why);
}

class kept_outbox final : public outbox_store {
 public:
  kept_outbox(contents c, db_handle db, std::shared_ptr<data_folder> folder, std::string reason,
              log_fn log)
      : c_(std::move(c)),
        folder_(std::move(folder)),
        db_(std::move(db)),
        health_{std::move(reason), false, {}},
        log_(std::move(log)) {
    // One past the highest id in the file: rows 3 and 7 make the next send 8, and an empty file
    // starts at 1.
    for (const outbox_record& r : c_.sends) next_id_ = std::max(next_id_, r.id + 1);
  }

  // Any id the caller filled in is replaced. The result of write() is not passed on, because a
  // send that could not be written stays in dirty_ and goes out with the next change.
  std::int64_t add(outbox_record r) override {
    r.id = next_id_++;
    c_.sends.push_back(r);
    dirty_.insert(r.id);
    write();
    return r.id;
  }

  // False means either that no send has this id or that the write failed; in the second case the
  // new values are still held in memory and marked for writing.
  bool update(const outbox_record& r) override {
    for (outbox_record& kept : c_.sends)
      if (kept.id == r.id) {
        kept = r;
        dirty_.insert(r.id);
        return write();
      }
    return false;
  }

  std::vector<outbox_record> all() const override { return c_.sends; }
  online_player player() const override { return c_.player; }

  bool set_player(const online_player& p) override {
    c_.player = p;
    player_dirty_ = true;
    return write();
  }

  // Pending rows are dropped from dirty_ since their records are gone; cleared_ remembers that the
  // file's rows must go too. next_id_ runs on, so an id given out earlier is not used again by
  // this object.
  bool clear() override {
    c_.sends.clear();
    c_.player = {};
    dirty_.clear();
    cleared_ = true;
    player_dirty_ = true;
    return write();
  }

  std::optional<std::string> address() const override { return c_.address; }
  bool set_address(const std::string& url) override {
    c_.address = url;
    address_dirty_ = true;
    return write();
  }

  std::string state() const override { return health_.state(db_ != nullptr); }

 private:
  // Writes every change waiting, in one transaction.
  bool write() {
    // Without a database the change is in memory only and the marks stay set. This return also
    // keeps a store made without a folder from reaching the folder_ calls below.
    if (!db_) return false;
    std::string why;
    int rc = SQLITE_OK;
    // IMMEDIATE takes the write lock at the start, so another writer makes this fail here and not
    // halfway through the rows.
    bool ok = exec(db_.get(), "BEGIN IMMEDIATE", why, &rc);
    // The delete must come before the inserts: sends added after a clear that could not be written
    // are in dirty_ and would otherwise be wiped with the old rows.
    if (ok && cleared_) ok = exec(db_.get(), "DELETE FROM sends", why, &rc);
    if (ok && !dirty_.empty()) {
      statement put(db_.get(),
                    "INSERT OR REPLACE INTO sends (id, board, value, body, run_id, state, reason, "
                    "made, attempts) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
      // SQLITE_DONE stands for "all well so far" in this block: the loop stops at the first other
      // code, and a failed prepare keeps it from binding anything.
      rc = put.ok() ? SQLITE_DONE : put.prepare_result();
      for (const outbox_record& r : c_.sends) {
        if (rc != SQLITE_DONE) break;
        if (!dirty_.count(r.id)) continue;
        sqlite3_stmt* s = put.get();
        sqlite3_bind_int64(s, 1, r.id);
        sqlite3_bind_text(s, 2, r.board.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 3, r.value.c_str(), -1, SQLITE_TRANSIENT);
        // Bound by its length, unlike the other texts, so the body is stored byte for byte even
        // with a NUL inside.
        sqlite3_bind_text(s, 4, r.body.data(), static_cast<int>(r.body.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 5, r.run_id.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_STATIC will do here because the text is a literal from state_names; the record's
        // own strings are copied by SQLite instead.
        sqlite3_bind_text(s, 6, send_state_text(r.state), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 7, r.reason.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(s, 8, r.made);
        sqlite3_bind_int(s, 9, r.attempts);
        rc = put.run();
      }
      ok = rc == SQLITE_DONE;
      if (!ok) why = error_text(db_.get(), rc);
    }
    if (ok && player_dirty_) {
      ok = exec(db_.get(), "DELETE FROM player", why, &rc);
      // An empty id means not registered: the table is left without a row, which loads as an empty
      // player again.
      if (ok && !c_.player.id.empty()) {
        statement put(db_.get(), "INSERT INTO player (id, name) VALUES (?1, ?2)");
        rc = put.ok() ? SQLITE_DONE : put.prepare_result();
        if (rc == SQLITE_DONE) {
          sqlite3_bind_text(put.get(), 1, c_.player.id.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(put.get(), 2, c_.player.name.c_str(), -1, SQLITE_TRANSIENT);
          rc = put.run();
        }
        ok = rc == SQLITE_DONE;
        if (!ok) why = error_text(db_.get(), rc);
      }
    }
    if (ok && address_dirty_) {
      statement put(db_.get(),
                    "INSERT OR REPLACE INTO settings (key, value) VALUES ('address', ?1)");
      rc = put.ok() ? SQLITE_DONE : put.prepare_result();
      if (rc == SQLITE_DONE) {
        // value_or makes a temporary string that dies at the end of this statement, so SQLite has
        // to copy it (SQLITE_TRANSIENT) before run().
        sqlite3_bind_text(put.get(), 1, c_.address.value_or("").c_str(), -1, SQLITE_TRANSIENT);
        rc = put.run();
      }
      ok = rc == SQLITE_DONE;
      if (!ok) why = error_text(db_.get(), rc);
    }
    if (ok) ok = exec(db_.get(), "COMMIT", why, &rc);
    // Some errors, such as a full disk, can make SQLite roll back by itself; autocommit is then on
    // again and a ROLLBACK would only fail. Its message goes to `ignored` so that `why` keeps the
    // first error.
    if (!ok && !sqlite3_get_autocommit(db_.get())) {
      std::string ignored;
      exec(db_.get(), "ROLLBACK", ignored);
    }
    // The marks are dropped only after COMMIT succeeded; until then each later change writes
    // everything still marked.
    if (ok) {
      dirty_.clear();
      cleared_ = player_dirty_ = address_dirty_ = false;
      if (health_.failing)
        log_("store: saving the online sends again (" + folder_->path_of("outbox.db") + ")");
    } else {
      // Logged only when saving starts to fail, not at each further try. health_.failing is read
      // before wrote() below is given the new result, so that call has to stay last.
      if (!health_.failing)
        log_(one_line("store: cannot save the online sends: " + why + " (" +
                      folder_->path_of("outbox.db") + "); they are kept and written again"));
    }
    health_.wrote(ok, rc, why);
    return ok;
  }

  contents c_;
  std::int64_t next_id_ = 1;
  std::set<std::int64_t> dirty_;
  bool cleared_ = false, player_dirty_ = false, address_dirty_ = false;
  // Declared before db_, so it is destroyed after it: the hold on the folder outlives the database
  // handle.
  std::shared_ptr<data_folder> folder_;
  db_handle db_;
  save_health health_;
  log_fn log_;
};

}  // namespace

const char* send_state_text(send_state s) { return state_names[static_cast<std::size_t>(s)]; }

std::optional<send_state> send_state_of(const std::string& text) {
  for (std::size_t i = 0; i < state_names.size(); ++i)
    if (text == state_names[i]) return static_cast<send_state>(i);
  return std::nullopt;
}

std::unique_ptr<outbox_store> make_memory_outbox_store() {
  return std::make_unique<kept_outbox>(contents{}, nullptr, nullptr, "no data folder",
                                       [](const std::string&) {});
}

std::unique_ptr<outbox_store> open_outbox_store(const std::shared_ptr<data_folder>& folder,
                                                const log_fn& log_to) {
  // An empty log function would throw when called, so it is checked here and log_ can be called
  // without a test.
  log_fn log = [log_to](const std::string& line) {
    if (log_to) log_to(one_line(line));
  };
  contents c;
  file_kind kind;
  kind.name = "outbox.db";
  kind.what = "online sends";
  kind.tells_folder_reason = false;
  // The lambda fills the local `c` while open_file runs, so `c` may be moved into the store only
  // after that call.
  kind.load = [&c](sqlite3* db, bool, int& rc) { return load_outbox(db, rc, c); };
  kind.prepare = make_tables;
  opened_file o = open_file(*folder, kind, log, nullptr);
  return std::make_unique<kept_outbox>(std::move(c), std::move(o.db), folder, o.reason, log);
}

}  // namespace engine
