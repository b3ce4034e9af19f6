#include "platform/present/frame_stats.h"

#include <cstdio>

namespace engine {

void frame_stats::add(double seconds) {
  if (!(seconds >= 0.0)) return;  // a clock that went backwards (or NaN) is not a frame time
  ++frames_;
  total_ += seconds;
  last_ = seconds;
  if (seconds > worst_) worst_ = seconds;
}

std::string frame_stats::overlay() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "frame %.1f ms", last_ * 1000.0);
  return buf;
}

std::string frame_stats::summary() const {
  char buf[128];
  std::snprintf(buf, sizeof buf, "frames %llu, mean %.1f ms, worst %.1f ms",
                static_cast<unsigned long long>(frames_), mean() * 1000.0, worst_ * 1000.0);
  return buf;
}

}  // namespace engine
