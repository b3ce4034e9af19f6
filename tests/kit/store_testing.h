// For tests only: a store whose file writes can be made to fail, to show that
// a full disk or an I/O error keeps progress pending and is survived. The game
// never opens a store this way.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/store/store.h"

namespace engine::store_testing {

enum class write_fault { disk_full, io_error };

// Lets the next `ok_writes` file writes through, then fails every write with
// `fault` until stop_failing_writes(). Applies to every store opened below.
void fail_writes_after(int ok_writes, write_fault fault = write_fault::disk_full);
void stop_failing_writes();
// File writes seen since the process started (to aim a fault at the n-th).
long file_writes();

// The crash simulation: from now on every write and truncation is undoable
// until its file is synced. The `n`-th file write from now crashes the
// process: every file is put back as its last sync left it, a random part
// of that write (seeded by `seed`) lands, and the process ends at once with
// crashed_status. Run it in a child process. Below zero: no crash.
constexpr int crashed_status = 77;
void crash_at_write(long n, unsigned seed);

// Runs SQLite's integrity_check on the store file `path` (for the benchmark
// of what the open check costs); true when it says "ok".
bool integrity_check(const std::string& path);

// open_store() over the failing file layer.
std::unique_ptr<store> open_store_with_faults(const std::string& data_dir,
                                              const std::function<void(const std::string&)>& log);

}  // namespace engine::store_testing
