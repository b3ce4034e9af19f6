#include "metrics.h"

#include <cstdio>

namespace rankd {

void metrics::histogram::add(double seconds, double scale) {
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    if (seconds <= bounds[i] * scale) ++counts[i];
  }
  ++total;
  sum += seconds;
}

void metrics::request(const std::string& route, int status, double seconds) {
  std::lock_guard<std::mutex> hold(lock_);
  ++requests_[{route, status}];
  latency_[route].add(seconds, 1.0);
}

void metrics::refusal(const std::string& reason) {
  std::lock_guard<std::mutex> hold(lock_);
  ++refusals_[reason];
}

void metrics::verification(const std::string& status, double seconds) {
  std::lock_guard<std::mutex> hold(lock_);
  ++verdicts_[status];
  verify_time_.add(seconds, 100.0);
}

namespace {

std::string number(double x) {
  char out[32];
  std::snprintf(out, sizeof out, "%.6g", x);
  return out;
}

}  // namespace

std::string metrics::text(long long queue_length) const {
  std::lock_guard<std::mutex> hold(lock_);
  std::string out;
  auto buckets = [&out](const std::string& name, const std::string& labels, const histogram& h, double scale) {
    std::string sep = labels.empty() ? "" : ",";
    for (std::size_t i = 0; i < h.bounds.size(); ++i) {
      out += name + "_bucket{" + labels + sep + "le=\"" + number(h.bounds[i] * scale) + "\"} " +
             std::to_string(h.counts[i]) + "\n";
    }
    out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(h.total) + "\n";
    std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += name + "_sum" + braces + " " + number(h.sum) + "\n";
    out += name + "_count" + braces + " " + std::to_string(h.total) + "\n";
  };
  out += "# HELP rankd_requests_total Requests answered, by route and status.\n";
  out += "# TYPE rankd_requests_total counter\n";
  for (const auto& [key, n] : requests_) {
    out += "rankd_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) + "\"} " +
           std::to_string(n) + "\n";
  }
  out += "# HELP rankd_request_seconds Time to answer a request, by route.\n";
  out += "# TYPE rankd_request_seconds histogram\n";
  for (const auto& [route, h] : latency_) buckets("rankd_request_seconds", "route=\"" + route + "\"", h, 1.0);
  out += "# HELP rankd_refusals_total Requests refused, by reason.\n";
  out += "# TYPE rankd_refusals_total counter\n";
  for (const auto& [reason, n] : refusals_) {
    out += "rankd_refusals_total{reason=\"" + reason + "\"} " + std::to_string(n) + "\n";
  }
  out += "# HELP rankd_verify_queue_length Runs waiting for or in verification.\n";
  out += "# TYPE rankd_verify_queue_length gauge\n";
  out += "rankd_verify_queue_length " + (queue_length < 0 ? std::string("NaN") : std::to_string(queue_length)) + "\n";
  out += "# HELP rankd_verifications_total Runs this copy settled, by verdict.\n";
  out += "# TYPE rankd_verifications_total counter\n";
  for (const auto& [status, n] : verdicts_) {
    out += "rankd_verifications_total{status=\"" + status + "\"} " + std::to_string(n) + "\n";
  }
  out += "# HELP rankd_verify_seconds Wall time of one replay.\n";
  out += "# TYPE rankd_verify_seconds histogram\n";
  buckets("rankd_verify_seconds", "", verify_time_, 100.0);
  return out;
}

}  // namespace rankd
