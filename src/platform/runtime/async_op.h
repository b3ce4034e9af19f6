// An operation that completes later, as a service hands it out and a routine
// waits for it.
#pragma once

#include <string>

namespace engine {

// `error` is empty when no error occurred.
struct async_op {
  bool done = false;
  std::string error;
  std::string info;  // the review information of a successful request
};

}  // namespace engine
