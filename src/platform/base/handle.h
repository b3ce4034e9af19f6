// Handles to entities. Includes nothing of ours.
#pragma once

#include <cstdint>

namespace engine {

// Refers to an entity by slot and generation, so a removed entity reads as
// gone instead of as freed memory. generation 0 means "no entity".
struct entity_handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool empty() const { return generation == 0; }
  friend bool operator==(entity_handle, entity_handle) = default;
};

}  // namespace engine
