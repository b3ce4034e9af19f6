// What a signed write's script answered: done or a resend of the same
// request (both with the answer to give), a nonce reused with another body,
// a player that is no longer there, or a token bucket empty for wait_ms.
#pragma once

#include <string>

#include "redis/connection.h"

namespace rankd {

struct write_outcome {
  enum kind_t { done, replay, conflict, gone, limited } kind = gone;
  std::string code;    // "201", "200"; "run" for a submission
  std::string answer;  // the answer's JSON; the run id for a submission
  long long wait_ms = 0;
};

write_outcome outcome_of(const reply& r);

}  // namespace rankd
