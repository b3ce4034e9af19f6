// The values the registry, the scene loader and the console speak: no SDL, no Box2D.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/base/handle.h"
#include "platform/base/rgba.h"
#include "platform/base/vec2.h"

namespace engine {

// A template named in scene data as "#Name".
struct template_ref {
  std::string name;
  bool empty() const { return name.empty(); }
};

// A value as the registry, the scene loader and the console see it.
using value = std::variant<bool, std::int32_t, float, std::string, entity_handle, template_ref>;

enum class field_type { boolean, integer, real, text, entity, templ };

const char* field_type_name(field_type t);

}  // namespace engine
