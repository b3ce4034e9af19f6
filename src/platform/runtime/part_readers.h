// The third stage of loading: a table of the readers of an entity's keys in
// scene data, each filling its part of the entity's definition. The parts'
// readers follow from their schemas (part_schema.h); the transform's keys and
// the colliders are read here by hand.
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/entity_def.h"
#include "platform/runtime/typed_reader.h"

namespace engine {

struct part_reader {
  std::string key;
  std::function<void(typed_reader& r, const json& v, const std::string& path, entity_def& out)>
      read;
};

// The reader of an entity key, or null when the key is no part of a definition.
const part_reader* find_part_reader(const std::string& key);

}  // namespace engine
