// A time as UTC calendar fields, thread-safe on every system (gmtime_r on
// POSIX, gmtime_s with its arguments the other way round on Windows).
#pragma once

#include <ctime>

namespace engine {

inline std::tm utc_time(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  gmtime_s(&tm, &t);
#else
  gmtime_r(&t, &tm);
#endif
  return tm;
}

}  // namespace engine
