// Plain value types shared by the engine and the game: no SDL, no Box2D.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

struct vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

// Colour channels as set, never clamped; drawing clamps them to 0..1.
struct rgba {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
};

// Refers to an entity by slot and generation, so a removed entity reads as
// gone instead of as freed memory. generation 0 means "no entity".
struct entity_handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool empty() const { return generation == 0; }
  friend bool operator==(entity_handle, entity_handle) = default;
};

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
