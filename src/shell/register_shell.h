// The component classes of src/shell, as the scenes and the console name them.
#pragma once

#include "platform/runtime/registry.h"

namespace game {

void register_shell(engine::registry& r);

}  // namespace game
