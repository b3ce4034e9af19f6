// Opening a store file: access is told apart from damage.
//
// - A link under the file's name is left alone and never followed; a FIFO,
//   device or folder is moved aside (renaming opens nothing) when this
//   process may write the folder, else left alone. The same holds for the
//   -wal, -shm and -journal files SQLite makes for itself, which are looked
//   at before SQLite opens them (a FIFO there would hang its journal check).
// - A file out of reach (another copy of the game holds the folder, a
//   read-only folder or mount, a file we may not write) is read, never
//   renamed: the game plays on its values in memory and the log says why.
// - Only a file that opens and then fails a check is damage: PRAGMA
//   integrity_check, a size of whole pages, its tables' layout and the
//   kind's own checks (the progress rows' checksums). It is moved aside
//   whole, kept, and a fresh file starts.
// - A -wal from which SQLite would drop durable commits is copied aside
//   first, and the log says how much was dropped (wal_scan.h).
// - Out of reach, a -wal's commits are read from a private copy when SQLite
//   cannot use its -shm in place; what cannot be read is said.
// - A 0-byte file, and a start on a full disk, are said too.
#include "platform/store/sqlite_file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <utility>

#include "platform/base/utf8_path.h"
#include "platform/store/plain_files.h"
#include "platform/store/wal_scan.h"

namespace engine::sqlite_files {

namespace fs = std::filesystem;

std::string error_text(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (text.empty() || text == "not an error") text = sqlite3_errstr(rc);
  return text;
}

std::string one_line(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return out;
}

bool exec(sqlite3* db, const char* sql, std::string& why, int* rc_out) {
  statement s(db, sql);
  int rc = s.ok() ? s.run() : s.prepare_result();
  if (rc_out) *rc_out = rc;
  if (rc == SQLITE_OK || rc == SQLITE_DONE) return true;
  why = error_text(db, rc);
  return false;
}

int user_version(sqlite3* db) {
  statement s(db, "PRAGMA user_version");
  if (!s.ok() || sqlite3_step(s.get()) != SQLITE_ROW) return -1;
  return sqlite3_column_int(s.get(), 0);
}

std::vector<std::string> columns_of(sqlite3* db, const char* table) {
  std::vector<std::string> out;
  statement s(db, "SELECT name FROM pragma_table_info(?1)");
  if (!s.ok()) return out;
  sqlite3_bind_text(s.get(), 1, table, -1, SQLITE_STATIC);
  while (sqlite3_step(s.get()) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    out.emplace_back(name ? name : "");
  }
  return out;
}

// ---- the file layer ----

namespace {

constexpr const char* folder_vfs_name = "aliftaxi-folder";
sqlite3_vfs* system_vfs = nullptr;
sqlite3_vfs folder_layer{};

int folder_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
  if (names_special_file(name)) {
    f->pMethods = nullptr;
    return SQLITE_CANTOPEN;  // a link is not followed nor written through, a FIFO never waited on
  }
  return system_vfs->xOpen(system_vfs, name, f, flags, out);
}

int folder_full_pathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  // The folder gives absolute names, some through /proc/self/fd for long
  // paths: keep them as they are, since resolving them would lengthen them again.
  if (name[0] == '/') {
    if (static_cast<int>(std::strlen(name)) >= n) return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
  }
  return system_vfs->xFullPathname(vfs, name, n, out);
}

}  // namespace

const char* folder_vfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    system_vfs = sqlite3_vfs_find(nullptr);
    folder_layer = *system_vfs;  // the system's own calls, with its own app data
    folder_layer.pNext = nullptr;
    folder_layer.zName = folder_vfs_name;
    folder_layer.xOpen = folder_open;
    folder_layer.xFullPathname = folder_full_pathname;
    sqlite3_vfs_register(&folder_layer, 0);
  });
  return folder_vfs_name;
}

// ---- opening ----

namespace {

enum class failure { busy, unreadable, damaged, failed };

failure classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return failure::busy;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return failure::unreadable;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a table of another layout
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
      return failure::damaged;
    default:
      return failure::failed;
  }
}

struct attempt {
  db_handle db;
  int rc = SQLITE_OK;  // not OK: what went wrong, sorted by classify()
  std::string why;
};

attempt failed(int rc, std::string why) {
  attempt a;
  a.rc = rc;
  a.why = std::move(why);
  return a;
}

// Percent-escapes a path for a file: URI.
std::string uri_path(const std::string& path) {
  std::string out;
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-_.~", c)) {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Opens and checks the file, changing nothing in it. `immutable`: read the
// main file alone (a read-only folder without -shm, or side files left alone).
attempt open_checked(const data_folder& folder, const file_kind& kind, const std::string& sname,
                     const char* vfs, bool writable, bool immutable) {
  sqlite3* raw = nullptr;
  std::string name = sname;
  int flags = (writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
              SQLITE_OPEN_NOMUTEX;
  if (immutable) {
    name = "file:" + uri_path(sname) + "?immutable=1";
    flags |= SQLITE_OPEN_URI;
  }
  int rc = sqlite3_open_v2(name.c_str(), &raw, flags, vfs);
  db_handle db(raw);
  if (rc != SQLITE_OK) return failed(rc, error_text(raw, rc));
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, busy_timeout_ms);
  // A damaged file is set aside as it is: no checkpoint when we close it.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  {
    statement check(raw, "PRAGMA integrity_check(1)");
    if (!check.ok()) return failed(check.prepare_result(), error_text(raw, check.prepare_result()));
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return failed(rc, error_text(raw, rc));
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    std::string verdict = first ? first : "";
    if (verdict != "ok") return failed(SQLITE_CORRUPT, "integrity check: " + verdict);
  }
  // A cleanly closed file is whole pages; a shorter last page reads as zeros.
  const long long wal = folder.size_of(kind.name + "-wal");
  const long long size = folder.size_of(kind.name);
  if (wal <= 0 && size > 0) {
    statement ps(raw, "PRAGMA page_size");
    if (ps.ok() && sqlite3_step(ps.get()) == SQLITE_ROW) {
      const long long page = sqlite3_column_int64(ps.get(), 0);
      if (page > 0 && size % page != 0) {
        return failed(SQLITE_CORRUPT, "its size of " + std::to_string(size) +
                                          " bytes is not a whole number of pages");
      }
    }
  }
  rc = SQLITE_CORRUPT;
  std::string why = kind.load(raw, writable, rc);
  if (!why.empty()) return failed(rc == SQLITE_OK ? SQLITE_CORRUPT : rc, why);
  if (writable) {
    statement wal_mode(raw, "PRAGMA journal_mode = WAL");
    if (!wal_mode.ok() || sqlite3_step(wal_mode.get()) != SQLITE_ROW) {
      rc = wal_mode.ok() ? sqlite3_errcode(raw) : wal_mode.prepare_result();
      return failed(rc, error_text(raw, rc));
    }
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(wal_mode.get(), 0));
    if (!mode || std::string(mode) != "wal") {
      return failed(SQLITE_CANTOPEN,
                    "cannot switch to WAL mode (" + std::string(mode ? mode : "?") + ")");
    }
    sqlite3_reset(wal_mode.get());
    // Commits are rare (frames that changed something): each reaches the disk.
    if (!exec(raw, "PRAGMA synchronous = FULL", why, &rc)) return failed(rc, why);
    // The tables a new file needs are made in one commit: one wait for the disk.
    if (!exec(raw, "BEGIN IMMEDIATE", why, &rc)) return failed(rc, why);
    if (!kind.prepare(raw, why)) {
      const int prepared = sqlite3_errcode(raw);
      std::string ignored;
      exec(raw, "ROLLBACK", ignored, nullptr);
      return failed(prepared, why);
    }
    if (!exec(raw, "COMMIT", why, &rc)) return failed(rc, why);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  }
  attempt a;
  a.db = std::move(db);
  return a;
}

// Reads the file with its -wal from a private copy of both, where SQLite
// may write its index and apply the -wal: for a folder that takes no new
// files, a -shm we may not read, or a full disk. Changes nothing beside the
// file. Fails (unreadable) when no copy can be made.
attempt read_copy(const data_folder& folder, const file_kind& kind) {
  std::string main, wal, why;
  if (!folder.read_all(kind.name, main, why) || !folder.read_all(kind.name + "-wal", wal, why))
    return failed(SQLITE_CANTOPEN, why);
  const std::string dir = make_temp_folder("aliftaxi-read", why);
  if (dir.empty()) return failed(SQLITE_CANTOPEN, "no place for a copy to read (" + why + ")");
  struct removed {
    std::string dir;
    ~removed() {
      std::error_code ignored;
      fs::remove_all(utf8_path(dir), ignored);
    }
  } gone{dir};
  for (const auto& [file, bytes] :
       {std::pair<std::string, const std::string*>{kind.name, &main}, {kind.name + "-wal", &wal}}) {
    std::ofstream out(utf8_path(dir) / utf8_path(file), std::ios::binary);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    if (!out.flush()) return failed(SQLITE_CANTOPEN, "no room for a copy to read");
  }
  std::string problem;
  auto copy = data_folder::open(dir, problem);
  if (!copy) return failed(SQLITE_CANTOPEN, problem);
  const std::string sname = copy->sqlite_name(kind.name, why);
  attempt a = open_checked(*copy, kind, sname, folder_vfs(), false, false);
  a.db.reset();  // only its values were wanted, and the copy goes
  return a;
}

opened_file memory(std::string reason) {
  opened_file o;
  o.reason = std::move(reason);
  return o;
}

// Renames the file and its side files together, so the copy stays readable.
std::string set_aside_all(const data_folder& folder, const std::string& name, std::string& why) {
  std::string aside = folder.set_aside(name, "damaged", why);
  if (aside.empty()) return "";
  for (const char* side : {"-wal", "-shm", "-journal"}) {
    if (folder.kind_of(name + side) == entry_kind::missing) continue;
    std::string ignored;
    if (!folder.rename(name + side, aside + side, ignored)) {
      folder.set_aside(name + side, "damaged", ignored);
    }
  }
  return aside;
}

}  // namespace

opened_file open_file(const data_folder& folder, const file_kind& kind, const log_fn& log,
                      const char* vfs) {
  if (!vfs) vfs = folder_vfs();
  const std::string& name = kind.name;
  const std::string where = folder.path_of(name);
  const std::string not_saved = "; " + kind.what + " will not be saved";
  std::string why;

  const std::string sname = folder.sqlite_name(name, why);
  if (sname.empty()) {
    log("store: cannot use " + where + " (" + why + ")" + not_saved);
    return memory("the data folder's path is too long");
  }
  const bool may_save = folder.can_save();
  const entry_kind main = folder.kind_of(name);
  if (main == entry_kind::link) {
    log("store: " + where + " is a link; it is left alone and not followed" + not_saved);
    return memory("a link is in the place of " + name);
  }

  // SQLite's side files, before SQLite looks at them.
  bool alone = false;        // a side file left in place: read the main file by itself
  std::string side_blocked;  // a -wal or -shm this user may not write (left by another user)
  for (const char* side : {"-wal", "-shm", "-journal"}) {
    const std::string side_name = name + side;
    const entry_kind k = folder.kind_of(side_name);
    if (k == entry_kind::regular && side_blocked.empty() &&
        !(folder.may_read(side_name) && folder.may_write(side_name)))
      side_blocked = side_name;
    if (k == entry_kind::missing || k == entry_kind::regular) continue;
    if (k != entry_kind::link && may_save) {
      std::string aside = folder.set_aside(side_name, "damaged", why);
      if (!aside.empty()) {
        log("store: " + where + side + " is " + entry_kind_text(k) + "; moved it aside to " +
            folder.path_of(aside));
        continue;
      }
    }
    log("store: " + where + side + " is " + entry_kind_text(k) + ", left alone; " + kind.what +
        " is read from " + where + " alone" + not_saved);
    alone = true;
  }

  std::string damage;
  if (main == entry_kind::folder || main == entry_kind::other) {
    damage = std::string(entry_kind_text(main)) + " is in its place";
  }

  // Out of reach: read what there is, rename nothing.
  const bool file_writable = main != entry_kind::regular || folder.may_write(name);
  if (!may_save || alone || !file_writable || !side_blocked.empty()) {
    const std::string reason = !may_save ? folder.why_not() : "read-only";
    const std::string line = !may_save        ? folder.why_not_line()
                             : !file_writable ? where + " is read-only"
                             : !side_blocked.empty()
                                 ? folder.path_of(side_blocked) + " is not this user's to write"
                                 : where + " is read-only";
    const log_fn tell = [&](const std::string& l) {
      if (may_save || kind.tells_folder_reason) log(l);
    };
    if (main == entry_kind::missing) {
      tell("store: " + line + not_saved);
      return memory(reason);
    }
    if (!damage.empty()) {
      log("store: " + where + " is damaged (" + damage + ") and cannot be moved aside (" + line +
          ")" + not_saved);
      return memory(reason);
    }
    if (!folder.may_read(name)) {
      log("store: cannot read " + where + " (permission denied); it is left as it is" + not_saved);
      return memory("read-only");
    }
    // A -wal with commits is read with them: in place while SQLite can (a
    // -shm we may read, which another copy may be using), else from a
    // private copy. Without a -wal there is nothing to miss, and the main
    // file is read alone.
    const bool wal = !alone && folder.kind_of(name + "-wal") == entry_kind::regular &&
                     folder.size_of(name + "-wal") > 0;
    const bool wal_readable = wal && folder.may_read(name + "-wal");
    // SQLite reads in place only with a -shm it may write (the other copy's).
    const bool shm = folder.kind_of(name + "-shm") == entry_kind::regular &&
                     folder.may_read(name + "-shm") && folder.may_write(name + "-shm");
    if (wal && !wal_readable) {
      log("store: cannot read " + where + "-wal (permission denied); " + kind.what +
          " is read from " + where + " without the commits it may hold" + not_saved);
    }
    if (wal_readable) check_wal(folder, kind.name, false, log);
    attempt a;
    if (wal_readable) {
      a = shm ? open_checked(folder, kind, sname, vfs, false, false) : read_copy(folder, kind);
      if (a.rc != SQLITE_OK && classify(a.rc) == failure::unreadable && shm)
        a = read_copy(folder, kind);
    } else {
      const bool immutable = alone || wal || (reason == "read-only" && !folder.can_save() && !shm);
      a = open_checked(folder, kind, sname, vfs, false, immutable);
      if (a.rc != SQLITE_OK && !immutable && classify(a.rc) == failure::unreadable) {
        a = open_checked(folder, kind, sname, vfs, false, true);
      }
    }
    if (a.rc != SQLITE_OK) {
      if (classify(a.rc) == failure::damaged) {
        log("store: " + where + " is damaged (" + a.why + ") and cannot be moved aside (" + line +
            ")" + not_saved);
      } else {
        log("store: cannot read " + where + " (" + a.why + "); it is left as it is" + not_saved);
      }
      return memory(reason);
    }
    tell("store: " + line + "; " + kind.what + " is read from " + where + " and will not be saved");
    return memory(reason);
  }

  // An empty file holds nothing to lose, but a file that was there and is
  // empty is said, not passed over. (Holding the folder, no other copy can
  // be making it just now.)
  if (main == entry_kind::regular && folder.size_of(name) == 0 &&
      folder.size_of(name + "-wal") <= 0) {
    log("store: " + where + " is empty (0 bytes); a fresh one starts");
  }
  if (damage.empty()) check_wal(folder, kind.name, true, log);

  attempt a;
  if (damage.empty()) {
    a = open_checked(folder, kind, sname, vfs, true, false);
    if (a.rc == SQLITE_OK) {
      opened_file o;
      o.db = std::move(a.db);
      return o;
    }
    switch (classify(a.rc)) {
      case failure::busy:
        log("store: " + where + " is in use by another program (" + a.why + ")" + not_saved);
        return memory("another program holds " + name);
      case failure::unreadable:
      case failure::failed: {
        // SQLite says "I/O error" for a write refused by a full disk, a quota
        // or a file-size limit.
        const bool full = (a.rc & 0xff) == SQLITE_FULL ||
                          ((a.rc & 0xff) == SQLITE_IOERR &&
                           (folder.out_of_room(name) || folder.out_of_room(name + "-wal")));
        log("store: cannot open " + where + " (" + (full ? "disk full" : a.why) +
            "); it is left as it is" + (full ? "; saving starts when there is room" : not_saved));
        // Its values are still shown: read without writing beside the file.
        if (folder.may_read(name) && main == entry_kind::regular) {
          const bool wal = folder.size_of(name + "-wal") > 0;
          attempt view =
              wal ? read_copy(folder, kind) : open_checked(folder, kind, sname, vfs, false, true);
          if (view.rc != SQLITE_OK && wal) open_checked(folder, kind, sname, vfs, false, true);
        }
        return memory(full ? "disk full" : "cannot open " + name + ": " + a.why);
      }
      case failure::damaged:
        damage = a.why;
        break;
    }
  }
  a.db.reset();
  std::string aside = set_aside_all(folder, name, why);
  if (aside.empty()) {
    log("store: " + where + " is damaged (" + damage + ") and cannot be moved aside (" + why + ")" +
        not_saved);
    return memory("damaged, and it cannot be set aside");
  }
  const std::string moved = "store: " + where + " is damaged (" + damage + "); moved it aside to " +
                            folder.path_of(aside);
  a = open_checked(folder, kind, sname, vfs, true, false);
  if (a.rc != SQLITE_OK) {
    log(moved + ", but a fresh one cannot be made (" + a.why + ")" + not_saved);
    return memory("damaged and set aside, but a new file cannot be made");
  }
  log(moved + " and started a fresh one");
  opened_file o;
  o.db = std::move(a.db);
  return o;
}

}  // namespace engine::sqlite_files
