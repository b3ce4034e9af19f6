// Every component class the scenes may name, in one explicit list.
#pragma once

#include "platform/runtime/registry.h"

namespace game {

void register_shell(engine::registry& r);    // src/shell
void register_letters(engine::registry& r);  // src/letters
void register_taxi(engine::registry& r);     // src/taxi
void register_extras(engine::registry& r);   // src/extras
void register_sandbox(engine::registry& r);  // src/sandbox (engine test scene)

// All of the above, for the app, the tests and the benchmarks.
const engine::registry& game_classes();

}  // namespace game
