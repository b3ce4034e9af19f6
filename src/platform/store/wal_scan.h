// What a -wal holds that SQLite would drop at open, read from the -wal's own
// checksums, so that a store can keep a copy before it opens the file.
// Private to the store.
#pragma once

#include <string>

namespace engine::sqlite_files {

struct wal_scan {
  bool damaged = false;          // a commit after a bad frame would be dropped
  long long bad_at = -1;         // the first byte SQLite ignores
  long long dropped_bytes = 0;   // from there to the end of the last frame of this -wal
  int dropped_commits = 0;
};
wal_scan scan_wal(const std::string& bytes);

}  // namespace engine::sqlite_files
