// Answers of the wire: JSON bodies, and refusals as a status plus
// {"error": code, "message": one line for a person}.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

namespace rankd {

void answer_json(httplib::Response& res, int status, const nlohmann::json& body);

// The status each refusal code is answered with.
int status_of(const std::string& code);

// retry_after_s > 0 adds Retry-After (429 and 503).
void refuse(httplib::Response& res, const std::string& code, const std::string& message,
            int retry_after_s = 0);

}  // namespace rankd
