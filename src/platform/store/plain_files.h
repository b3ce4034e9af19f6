// Plain file calls for code that holds a path rather than the data folder
// (SQLite's file layer, the review file), with the same rules on every system:
// UTF-8 names, links never followed.
#pragma once

#include <string>

namespace engine {

// Whether `path` names something other than a regular file (a link, a
// folder, a FIFO or device), looked at without following links; false when
// nothing is there. SQLite's file layer asks before it opens a store's file.
bool names_special_file(const char* path);

// Creates or empties the file `path` for writing, never through a link left
// in its place; a C runtime descriptor (binary), or -1.
int create_no_follow(const std::string& path);

// Renames `from` over `to`, replacing it.
bool replace_file(const std::string& from, const std::string& to);

}  // namespace engine
