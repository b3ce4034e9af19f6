// Frame time statistics: the --fps overlay text and the summary line the app
// logs at exit.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

class frame_stats {
 public:
  void add(double seconds);
  std::uint64_t frames() const { return frames_; }
  double mean() const { return frames_ ? total_ / static_cast<double>(frames_) : 0.0; }
  double worst() const { return worst_; }
  double last() const { return last_; }
  // "frame 16.7 ms" for the overlay.
  std::string overlay() const;
  // "frames 600, mean 16.7 ms, worst 33.4 ms"
  std::string summary() const;

 private:
  std::uint64_t frames_ = 0;
  double total_ = 0.0;
  double worst_ = 0.0;
  double last_ = 0.0;
};

}  // namespace engine
