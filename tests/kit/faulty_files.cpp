// A file layer over the store's own that fails writes on demand, or crashes the process at a
// chosen write (see store_testing.h). Test-only: the game never opens a store this way.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "kit/store_testing.h"
#include "platform/store/sqlite_file.h"
#include "platform/store/sqlite_store.h"

namespace engine::store_testing {
namespace {

// Stacks a SQLite VFS on the store's own one, passing calls through but counting writes, refusing
// them on demand or ending the process in the middle of one. open_store_with_faults registers the
// layer once and opens a store by its name; x_open then pairs each file with the real one, and
// x_write decides each write's fate. The settings are process-wide and last until changed. A crash
// works from undo records that x_write and x_truncate collect and x_sync and x_close drop.
constexpr const char* vfs_name = "aliftaxi-faulty";

std::atomic<long> writes_seen{0};
std::atomic<long> writes_left{-1};  // below zero: never fail
std::atomic<int> fault_code{SQLITE_FULL};

// base must stay first: SQLite passes a sqlite3_file pointer, and real_of casts that same address
// back to this struct.
struct faulty_file {
  sqlite3_file base;
  sqlite3_file* real;  // the system's file, kept right after this struct
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<faulty_file*>(f)->real; }

// ---- the crash simulation ----
// Every write or truncation since a file's last sync is undoable: what the
// bytes were and how long the file was. A crash puts back every file as its
// last sync left it, then lets a random part of the write in hand through.

struct undo_entry {
  sqlite3_int64 at;
  std::string old_bytes;  // what lay at `at` before (only what the file had)
  sqlite3_int64 old_size;
};

std::mutex crash_mutex;
// Filled in write order and only while a crash is armed; guarded by crash_mutex, as are crash_at
// and crash_random.
std::map<sqlite3_file*, std::vector<undo_entry>> unsynced;  // by the real file
long crash_at = -1;  // the write that crashes; below zero: none
std::mt19937 crash_random;

// Must run before the change it records. Only the overlap with the file is saved: in a 100-byte
// file, 20 bytes at 90 save 10, while a write at 120 gives min(100, 140) - 120 = -20, clamped to
// 0, so just the old size is kept.
void remember(sqlite3_file* real, sqlite3_int64 at, sqlite3_int64 n) {
  sqlite3_int64 size = 0;
  real->pMethods->xFileSize(real, &size);
  undo_entry e{at, {}, size};
  const sqlite3_int64 have = std::max<sqlite3_int64>(0, std::min(size, at + n) - at);
  if (have > 0) {
    e.old_bytes.resize(static_cast<std::size_t>(have));
    real->pMethods->xRead(real, e.old_bytes.data(), static_cast<int>(have), at);
  }
  unsynced[real].push_back(std::move(e));
}

[[noreturn]] void crash(sqlite3_file* real, const void* p, int n, sqlite3_int64 off) {
  for (auto& [file, entries] : unsynced) {
    // Newest first: if A was overwritten by B and then C, undoing C restores B and undoing B
    // restores A. The other order would leave B.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      if (!it->old_bytes.empty()) {
        file->pMethods->xWrite(file, it->old_bytes.data(), static_cast<int>(it->old_bytes.size()),
                               it->at);
      }
      // Cuts off what a write added past the old end; after a truncation, the bytes put back have
      // already regrown the file.
      file->pMethods->xTruncate(file, it->old_size);
    }
  }
  // The write in hand is torn: some of its first bytes reach the disk.
  const int torn = n > 0 ? static_cast<int>(crash_random() % static_cast<unsigned>(n)) : 0;
  if (torn > 0) real->pMethods->xWrite(real, p, torn, off);
  // _exit runs no destructors or exit handlers, so no store gets to close, sync or write more
  // after the rollback.
  _exit(crashed_status);
}

// Counts the write even when it then fails. With 2 left, two writes pass as writes_left goes 2, 1,
// 0; it stays at 0, so the third and later ones fail.
bool should_fail() {
  ++writes_seen;
  long left = writes_left.load();
  if (left < 0) return false;
  if (left == 0) return true;
  writes_left = left - 1;
  return false;
}

int x_close(sqlite3_file* f) {
  {
    // The records must go before xClose: crash calls through the file pointers in the map, and
    // this memory may later hold another file.
    std::lock_guard<std::mutex> guard(crash_mutex);
    unsynced.erase(real_of(f));  // what it kept unsynced is the OS's now; a crash keeps it
  }
  return real_of(f)->pMethods->xClose(real_of(f));
}
int x_read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
  return real_of(f)->pMethods->xRead(real_of(f), p, n, off);
}
int x_write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  if (should_fail()) return fault_code.load() == SQLITE_FULL ? SQLITE_FULL : SQLITE_IOERR_WRITE;
  {
    std::lock_guard<std::mutex> guard(crash_mutex);
    if (crash_at >= 0) {
      // should_fail has already counted this write. With >= in place of ==, a chosen write that
      // was refused above passes the crash on to the next one let through.
      if (writes_seen.load() >= crash_at) crash(real_of(f), p, n, off);
      remember(real_of(f), off, n);
    }
  }
  return real_of(f)->pMethods->xWrite(real_of(f), p, n, off);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  {
    std::lock_guard<std::mutex> guard(crash_mutex);
    if (crash_at >= 0) {
      sqlite3_int64 now = 0;
      real_of(f)->pMethods->xFileSize(real_of(f), &now);
      // Only shrinking loses bytes: cutting 300 to 200 saves the 100 bytes from 200 on, with the
      // old size 300.
      if (size < now) remember(real_of(f), size, now - size);
    }
  }
  return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int x_sync(sqlite3_file* f, int flags) {
  int rc = real_of(f)->pMethods->xSync(real_of(f), flags);
  if (rc == SQLITE_OK) {
    std::lock_guard<std::mutex> guard(crash_mutex);
    unsynced.erase(real_of(f));  // on the disk now
  }
  return rc;
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
  return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int x_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int x_unlock(sqlite3_file* f, int level) {
  return real_of(f)->pMethods->xUnlock(real_of(f), level);
}
int x_check_reserved_lock(sqlite3_file* f, int* out) {
  return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int x_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int x_device_characteristics(sqlite3_file* f) {
  return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f));
}
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int x_shm_unmap(sqlite3_file* f, int del) {
  return real_of(f)->pMethods->xShmUnmap(real_of(f), del);
}

// Version 2: no memory-mapped I/O, so every page SQLite writes passes x_write.
const sqlite3_io_methods faulty_methods = {
    2,
    x_close,
    x_read,
    x_write,
    x_truncate,
    x_sync,
    x_file_size,
    x_lock,
    x_unlock,
    x_check_reserved_lock,
    x_file_control,
    x_sector_size,
    x_device_characteristics,
    x_shm_map,
    x_shm_lock,
    x_shm_barrier,
    x_shm_unmap,
    nullptr,
    nullptr,
};

sqlite3_vfs* system_vfs = nullptr;
sqlite3_vfs faulty_vfs{};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* ff = reinterpret_cast<faulty_file*>(f);
  // SQLite allocates szOsFile bytes per file, which register_once sets to this struct plus the
  // real file's size, so both fit.
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  int rc = system_vfs->xOpen(system_vfs, name, ff->real, flags, out_flags);
  // SQLite calls xClose even after a failed open if pMethods is set, so this copies whether the
  // real file has methods and thus needs closing.
  ff->base.pMethods = ff->real->pMethods ? &faulty_methods : nullptr;
  return rc;
}
int x_delete(sqlite3_vfs*, const char* name, int sync_dir) {
  return system_vfs->xDelete(system_vfs, name, sync_dir);
}
int x_access(sqlite3_vfs*, const char* name, int flags, int* out) {
  return system_vfs->xAccess(system_vfs, name, flags, out);
}
int x_full_pathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return system_vfs->xFullPathname(system_vfs, name, n, out);
}
void* x_dl_open(sqlite3_vfs*, const char* name) { return system_vfs->xDlOpen(system_vfs, name); }
void x_dl_error(sqlite3_vfs*, int n, char* out) { system_vfs->xDlError(system_vfs, n, out); }
void (*x_dl_sym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return system_vfs->xDlSym(system_vfs, h, sym);
}
void x_dl_close(sqlite3_vfs*, void* h) { system_vfs->xDlClose(system_vfs, h); }
int x_randomness(sqlite3_vfs*, int n, char* out) {
  return system_vfs->xRandomness(system_vfs, n, out);
}
int x_sleep(sqlite3_vfs*, int us) { return system_vfs->xSleep(system_vfs, us); }
int x_current_time(sqlite3_vfs*, double* out) { return system_vfs->xCurrentTime(system_vfs, out); }
int x_get_last_error(sqlite3_vfs*, int n, char* out) {
  return system_vfs->xGetLastError ? system_vfs->xGetLastError(system_vfs, n, out) : 0;
}
int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
  return system_vfs->xCurrentTimeInt64(system_vfs, out);
}

void register_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    system_vfs = sqlite3_vfs_find(sqlite_files::folder_vfs());  // stacked on the store's own
    faulty_vfs.iVersion = 2;
    faulty_vfs.szOsFile = static_cast<int>(sizeof(faulty_file)) + system_vfs->szOsFile;
    faulty_vfs.mxPathname = system_vfs->mxPathname;
    faulty_vfs.zName = vfs_name;
    faulty_vfs.xOpen = x_open;
    faulty_vfs.xDelete = x_delete;
    faulty_vfs.xAccess = x_access;
    faulty_vfs.xFullPathname = x_full_pathname;
    faulty_vfs.xDlOpen = x_dl_open;
    faulty_vfs.xDlError = x_dl_error;
    faulty_vfs.xDlSym = x_dl_sym;
    faulty_vfs.xDlClose = x_dl_close;
    faulty_vfs.xRandomness = x_randomness;
    faulty_vfs.xSleep = x_sleep;
    faulty_vfs.xCurrentTime = x_current_time;
    faulty_vfs.xGetLastError = x_get_last_error;
    faulty_vfs.xCurrentTimeInt64 = x_current_time_int64;
    // Zero keeps the layer from becoming the default, so only opens that name it get the faults.
    sqlite3_vfs_register(&faulty_vfs, 0);
  });
}

}  // namespace

void fail_writes_after(int ok_writes, write_fault fault) {
  fault_code = fault == write_fault::disk_full ? SQLITE_FULL : SQLITE_IOERR;
  // A negative count is raised to 0, since below zero writes_left means never fail.
  writes_left = ok_writes < 0 ? 0 : ok_writes;
}

void stop_failing_writes() { writes_left = -1; }

long file_writes() { return writes_seen.load(); }

// Counts on from the writes already seen: with 10 seen, n = 3 crashes at the 13th. Clearing the
// records makes the files as they stand now the state a crash goes back to, and the seed makes the
// torn length repeatable. A negative n disarms it.
void crash_at_write(long n, unsigned seed) {
  std::lock_guard<std::mutex> guard(crash_mutex);
  unsynced.clear();
  crash_random.seed(seed);
  crash_at = n < 0 ? -1 : writes_seen.load() + n;
}

bool integrity_check(const std::string& path) {
  sqlite3* db = nullptr;
  // The null VFS name picks the default one, so the check goes past the faults and the counting.
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
       sqlite3_step(st) == SQLITE_ROW &&
       std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ok;
}

std::unique_ptr<store> open_store_with_faults(const std::string& data_dir,
                                              const std::function<void(const std::string&)>& log) {
  // Has to come first: open_sqlite_store gets the layer by name, which SQLite knows only once it
  // is registered.
  register_once();
  return open_sqlite_store(data_dir, log, vfs_name);
}

}  // namespace engine::store_testing
