// The component classes of src/taxi, as the scenes and the console name them.
#pragma once

#include "platform/runtime/registry.h"

namespace game {

void register_taxi(engine::registry& r);

}  // namespace game
