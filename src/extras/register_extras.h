// The component classes of src/extras, as the scenes and the console name them.
#pragma once

#include "platform/runtime/registry.h"

namespace game {

void register_extras(engine::registry& r);

}  // namespace game
