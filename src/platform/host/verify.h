// The game as the ranking service's verifier: a recorded run replayed
// headless (no window, no sound, no network), writing only into a folder of
// its own, and what it reached printed on standard output:
//   version V / state HEX16 / value N|none / game_seconds G / real_seconds R
// `value` is the board's value only when the run itself set it (a best
// carried in the recording's start is not the run's). Exit 0 when it
// replayed, 2 with one line on standard error for a damaged or hostile file,
// 3 for a recording version this build cannot replay, 1 when it could not
// run at all.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "platform/base/boards.h"
#include "platform/runtime/registry.h"
#include "platform/store/store.h"

namespace engine {

struct verify_request {
  std::string file;
  std::string board;
  std::string data_dir;  // empty: a fresh temporary folder, removed at the end
};

int run_verify(const verify_request& request, const registry& classes, const std::string& assets,
               std::ostream& out, std::ostream& err);

// The value line's word: the board's value as the run left it, or "none"
// when the run did not change it.
std::string run_value(const board_info& board, const std::optional<stored_value>& before,
                      const std::optional<stored_value>& after);

}  // namespace engine
