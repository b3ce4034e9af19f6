// The third stage of loading: a table of the readers of an entity's keys in
// scene data, each filling its part of the entity's definition. A new part
// is one row here beside its field in entity_def.h and its drawing in view.cpp.
#pragma once

#include <string>

#include "platform/runtime/entity_def.h"
#include "platform/runtime/typed_reader.h"

namespace engine {

struct part_reader {
  const char* key;
  void (*read)(typed_reader& r, const json& v, const std::string& path, entity_def& out);
};

// The reader of an entity key, or null when the key is no part of a definition.
const part_reader* find_part_reader(const std::string& key);

}  // namespace engine
