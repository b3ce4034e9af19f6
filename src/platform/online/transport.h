// How the game reaches the ranking service: one HTTP call at a time, started
// without waiting and answered later on the game thread. The desktop's is
// libcurl on a worker thread (online_desktop/), the browser's is fetch().
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct http_request {
  std::string method;  // "GET", "POST", "PUT", "DELETE"
  std::string path;    // "/v1/boards/shooter/runs" (with the query, if any)
  std::string body;    // sent as it is (JSON); empty for GET
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
};

struct http_answer {
  int status = 0;  // 0: no answer (unreachable, timed out, TLS refused)
  std::string body;
  double retry_after = -1;  // seconds from Retry-After; < 0 when absent
  std::string error;        // with status 0: what went wrong, one line
};

class ranking_transport {
 public:
  virtual ~ranking_transport() = default;
  // Starts the call to the service at `base_url` and returns at once; `done`
  // runs later, from deliver(), on the game thread. Calls may be answered in
  // any order.
  virtual void call(const std::string& base_url, http_request request,
                    std::function<void(const http_answer&)> done) = 0;
  // Game thread, once a frame: runs `done` of every call answered since.
  virtual void deliver() = 0;
  // Calls started and not yet delivered.
  virtual int in_flight() const = 0;
};

}  // namespace engine
