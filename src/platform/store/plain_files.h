// Plain file calls where Linux and Windows differ, with the same rules on
// every system: UTF-8 names, links never followed.
#pragma once

#include <string>

namespace engine {

// Whether `path` names something other than a regular file of one name (a
// link, a hard link, a folder, a FIFO or device), looked at without
// following links; false when nothing is there. SQLite's file layer asks
// before it opens a store's file.
bool names_special_file(const char* path);

// Empties the open file `fd`, writes all of `text` and flushes it to the
// disk; false when any step fails.
bool write_whole(int fd, const std::string& text);

void close_file(int fd);

// Makes a new, empty folder named PREFIX-XXXXXX in the system's temporary
// folder; its path, or empty with `error`.
std::string make_temp_folder(const std::string& prefix, std::string& error);

}  // namespace engine
