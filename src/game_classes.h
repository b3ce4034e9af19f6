// Every component class the scenes may name, in one explicit list.
#pragma once

#include "extras/register_extras.h"
#include "letters/register_letters.h"
#include "platform/runtime/registry.h"
#include "sandbox/sandbox.h"
#include "shell/register_shell.h"
#include "taxi/register.h"

namespace game {

// Every module's classes, for the app, the tests and the benchmarks.
const engine::registry& game_classes();

}  // namespace game
