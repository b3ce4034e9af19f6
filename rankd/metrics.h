// rankd's figures in Prometheus text: requests by route and status, their
// latency, refusals by reason, the verification queue and replay times.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace rankd {

class metrics {
 public:
  void request(const std::string& route, int status, double seconds);
  void refusal(const std::string& reason);
  void verification(const std::string& status, double seconds);
  // queue_length < 0: the store could not be asked.
  std::string text(long long queue_length) const;

 private:
  struct histogram {
    static constexpr std::array<double, 12> bounds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
    std::array<unsigned long long, bounds.size()> counts{};
    unsigned long long total = 0;
    double sum = 0;
    void add(double seconds, double scale);
  };
  mutable std::mutex lock_;
  std::map<std::pair<std::string, int>, unsigned long long> requests_;
  std::map<std::string, histogram> latency_;
  std::map<std::string, unsigned long long> refusals_;
  std::map<std::string, unsigned long long> verdicts_;
  histogram verify_time_;  // in units of 100 ms: replays take longer than requests
};

}  // namespace rankd
