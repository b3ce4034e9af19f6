/*
 * Counts what rankd does in maps and histograms and renders them as Prometheus text. The recording
 * calls and text() share one mutex, so a scrape sees a consistent state and recorders wait while
 * it is built. Histogram buckets are cumulative from the moment a value is added, and text()
 * prints them without summing.
 */
#include "metrics.h"

#include <cstdio>

namespace rankd {

// Raises every bucket whose bound is at or above the value. With scale 1, 0.003 s raises 0.005 to
// 2.5 but not 0.0025; 3 s raises only the total, which becomes +Inf. Scale 100 stretches the
// bounds to 0.05 s to 250 s, and text() must be given the same scale or the labels would not match
// the counts.
void metrics::histogram::add(double seconds, double scale) {
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    if (seconds <= bounds[i] * scale) ++counts[i];
  }
  ++total;
  sum += seconds;
}

void metrics::request(const std::string& route, int status, double seconds) {
  std::lock_guard<std::mutex> hold(lock_);
  // A route or status seen for the first time starts at zero. Entries are never removed, so each
  // distinct route string adds series for the life of the process.
  ++requests_[{route, status}];
  latency_[route].add(seconds, 1.0);
}

void metrics::refusal(const std::string& reason) {
  std::lock_guard<std::mutex> hold(lock_);
  ++refusals_[reason];
}

void metrics::verification(const std::string& status, double replay_s, double waited_s) {
  std::lock_guard<std::mutex> hold(lock_);
  ++verdicts_[status];
  verify_time_.add(replay_s, 100.0);
  verify_wait_.add(waited_s, 100.0);
}

namespace {

std::string number(double x) {
  char out[32];
  // Six significant digits without trailing zeros: 0.0005 stays "0.0005", and 1234567 becomes
  // "1.23457e+06".
  std::snprintf(out, sizeof out, "%.6g", x);
  return out;
}

}  // namespace

std::string metrics::text(long long queue_length) const {
  std::lock_guard<std::mutex> hold(lock_);
  std::string out;
  auto buckets = [&out](const std::string& name, const std::string& labels, const histogram& h,
                        double scale) {
    // Without labels the comma goes, leaving {le="..."}, and the sum and count below lose their
    // braces altogether.
    std::string sep = labels.empty() ? "" : ",";
    for (std::size_t i = 0; i < h.bounds.size(); ++i) {
      out += name + "_bucket{" + labels + sep + "le=\"" + number(h.bounds[i] * scale) + "\"} " +
             std::to_string(h.counts[i]) + "\n";
    }
    // The +Inf bucket has to equal _count, so both print the total.
    out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(h.total) + "\n";
    std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += name + "_sum" + braces + " " + number(h.sum) + "\n";
    out += name + "_count" + braces + " " + std::to_string(h.total) + "\n";
  };
  // Called once before a metric's samples, since the format allows one HELP and one TYPE line for
  // each name.
  auto family = [&out](const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
  };
  auto counters = [&out](const char* name, const char* label,
                         const std::map<std::string, unsigned long long>& m) {
    for (const auto& [value, n] : m) {
      out += std::string(name) + "{" + label + "=\"" + value + "\"} " + std::to_string(n) + "\n";
    }
  };
  family("rankd_requests_total", "counter", "Requests answered, by route and status.");
  for (const auto& [key, n] : requests_) {
    out += "rankd_requests_total{route=\"" + key.first + "\",status=\"" +
           std::to_string(key.second) + "\"} " + std::to_string(n) + "\n";
  }
  family("rankd_request_seconds", "histogram", "Time to answer a request, by route.");
  for (const auto& [route, h] : latency_)
    buckets("rankd_request_seconds", "route=\"" + route + "\"", h, 1.0);
  family("rankd_refusals_total", "counter", "Requests refused, by reason.");
  counters("rankd_refusals_total", "reason", refusals_);
  family("rankd_verify_queue_length", "gauge", "Runs waiting for or in verification.");
  // NaN keeps the series present without passing an unanswered question off as an empty queue.
  out += "rankd_verify_queue_length " +
         (queue_length < 0 ? std::string("NaN") : std::to_string(queue_length)) + "\n";
  family("rankd_verifications_total", "counter", "Runs this copy settled, by verdict.");
  counters("rankd_verifications_total", "status", verdicts_);
  family("rankd_verify_seconds", "histogram", "Wall time of one replay.");
  buckets("rankd_verify_seconds", "", verify_time_, 100.0);
  family("rankd_verify_wait_seconds", "histogram", "From a run's acceptance to its verdict.");
  buckets("rankd_verify_wait_seconds", "", verify_wait_, 100.0);
  return out;
}

}  // namespace rankd
