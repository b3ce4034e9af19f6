// What a signed write's script answered: done or a resend of the same
// request (both with the answer to give), a nonce reused with another body,
// or a player that is no longer there.
#pragma once

#include <string>

#include "redis/connection.h"

namespace rankd {

struct write_outcome {
  enum kind_t { done, replay, conflict, gone } kind = gone;
  std::string code;    // "201", "200"; "run" for a submission
  std::string answer;  // the answer's JSON; the run id for a submission
};

write_outcome outcome_of(const reply& r);

}  // namespace rankd
