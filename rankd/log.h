// One line per event to standard error (the journal under systemd). Callers
// pass only ids, names of boards and reasons: never a signature, key or body.
#pragma once

#include <string>

namespace rankd {

void log_line(const std::string& line);

}  // namespace rankd
