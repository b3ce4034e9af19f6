// What a -wal holds that SQLite would drop at open, so that a store can keep
// a copy before it opens the file. The -shm a killed session leaves says
// which frames its commits had made durable: frames SQLite's own recovery
// would not keep of those are damage, while frames after them (a commit torn
// by the kill, which never returned) are not. Without a -shm, or with one
// that counts no loss (it may be older than the -wal after a power cut), the
// -wal's own checksums say it too: a commit after a bad frame is damage.
// Private to the store.
#pragma once

#include <functional>
#include <string>

namespace engine {
class data_folder;
}

namespace engine::sqlite_files {

struct wal_scan {
  bool damaged = false;         // a commit after a bad frame would be dropped
  long long bad_at = -1;        // the first byte SQLite ignores
  long long dropped_bytes = 0;  // from there to the end of the last frame of this -wal
  int dropped_commits = 0;
  bool cut = false;  // frames the -shm counts are missing from the -wal
};
// `shm`: the -shm's bytes, empty when there is none; `main_file` gives the
// main file's bytes, asked only when the -wal's header is damaged.
wal_scan scan_wal(const std::string& wal, const std::string& shm = "",
                  const std::function<std::string()>& main_file = {});

// Before SQLite opens the file `name` of `folder`: a -wal it would drop
// durable commits of is copied aside when `may_copy`, and said in one line.
void check_wal(const data_folder& folder, const std::string& name, bool may_copy,
               const std::function<void(const std::string&)>& log);

}  // namespace engine::sqlite_files
