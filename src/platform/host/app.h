// The program: command line, then either a check of every scene, the
// headless console, or the window and its loop.
#pragma once

#include "platform/runtime/registry.h"

namespace engine {

// Returns the process status: 0 fine, 1 failed (no display, a check found
// errors, strict console error), 2 bad command line.
int run_app(int argc, char** argv, const registry& classes);

}  // namespace engine
