// The state of a running game as text lines and as one 64-bit hash: the game
// clock, the store, every class-wide field and every live entity with its
// parts and its components' fields. A replay that reaches the same lines as
// its recording reproduced the session; the lines say what differs when not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class runtime;

// One line per item, in a fixed order (store keys and classes sorted,
// entities in scene order). Only what the game decides: nothing a presenter
// writes back, nothing of the wall clock.
std::vector<std::string> state_lines(runtime& rt);

// FNV-1a over the lines, each ended by a newline: 16 lower-case hex digits.
std::string state_hash(const std::vector<std::string>& lines);
std::string state_hash(runtime& rt);

}  // namespace engine
