/*
 * Writes each event to standard error as one flushed line, one thread at a time.
 */
#include "log.h"

#include <cstdio>
#include <mutex>

namespace rankd {

void log_line(const std::string& line) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  std::fprintf(stderr, "rankd: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace rankd
