// The component classes of src/letters, as the scenes and the console name them.
#pragma once

#include "platform/runtime/registry.h"

namespace game {

void register_letters(engine::registry& r);

}  // namespace game
