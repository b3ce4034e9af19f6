// The game in a browser page: the page owns the main loop, so the frame's
// state lives on the heap and each animation frame runs one pass of the
// window loop. Saves live in /data, which the page keeps in IndexedDB.
#pragma once

#include "platform/runtime/registry.h"

namespace engine {

// Starts the game and returns at once; the browser calls the frames. The
// command line is the desktop one (the page turns its query into it).
int run_web_app(int argc, char** argv, const registry& classes);

}  // namespace engine
