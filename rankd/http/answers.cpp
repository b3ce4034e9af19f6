/*
 * Builds the JSON answers of the HTTP handlers; a refusal takes its status from a fixed table and
 * goes out the same way as any other body.
 */
#include "http/answers.h"

#include <map>

namespace rankd {

void answer_json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  // Invalid UTF-8 is replaced here, where dump would by default throw while an answer is being
  // written.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json");
}

int status_of(const std::string& code) {
  static const std::map<std::string, int> statuses = {
      {"malformed", 400},    {"bad-signature", 401}, {"unknown-player", 401},
      {"stale-time", 401},   {"no-such-board", 404}, {"no-such-run", 404},
      {"no-such-call", 404}, {"nonce-reused", 409},  {"too-large", 413},
      {"implausible", 422},  {"bad-name", 422},      {"verification-failed", 422},
      {"rate-limited", 429}, {"internal", 500},      {"unavailable", 503},
  };
  auto it = statuses.find(code);
  // A code absent from the table is answered 400.
  return it == statuses.end() ? 400 : it->second;
}

void refuse(httplib::Response& res, const std::string& code, const std::string& message,
            int retry_after_s) {
  answer_json(res, status_of(code), {{"error", code}, {"message", message}});
  if (retry_after_s > 0) res.set_header("Retry-After", std::to_string(retry_after_s));
}

}  // namespace rankd
