// An entity part's schema, as class_def is for components: its key in scene
// data and a table of its fields, each a key, a kind and where it lives in
// the part. The table drives the part's reader (part_readers.cpp), the state
// hash's section for it and its section of docs/scenes.md; a new part is its
// struct (entity_def.h), its row in entity_parts() (part_schemas.cpp) and its
// drawing (view.cpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/base/rgba.h"
#include "platform/base/vec2.h"
#include "platform/runtime/entity_def.h"

namespace engine {

// What a field holds in scene data.
enum class part_kind {
  number,   // a float
  integer,  // a 32-bit int
  boolean,
  text,
  pair,     // [x, y]
  colour,   // [r, g, b, a]
  word,     // one of the field's words, held as an enum
  binding,  // "class.operation", checked against the registry
};

// A field's value, whatever its kind (a word is its index among the words).
using part_value = std::variant<bool, int, float, std::string, vec2, rgba>;

struct part_field {
  std::string key;
  part_kind kind = part_kind::number;
  std::vector<std::string> words;  // a word field's names, in its enum's order
  bool hashed = false;             // the game decides it: part of the state hash
  std::function<part_value(const void* part)> get;
  std::function<void(void* part, const part_value&)> set;
};

struct part_schema {
  std::string key;        // the entity's key in scene data ("sprite")
  std::string hash_name;  // its state hash section's name; empty when nothing is hashed
  std::vector<part_field> fields;
  // The entity's part, or null when it has none; `make` sets it to defaults.
  std::function<const void*(const entity_def&)> find;
  std::function<void*(entity_def&)> make;
  // After the fields were read: what follows from the keys given (may be empty).
  std::function<void(void* part, const std::vector<std::string>& given)> finish;
};

// Builds a part's schema over its struct P, held in entity_def as `slot`.
template <class P>
class part_table {
 public:
  part_table(std::string key, std::optional<P> entity_def::*slot) {
    s_.key = std::move(key);
    s_.find = [slot](const entity_def& e) -> const void* {
      return (e.*slot) ? &*(e.*slot) : nullptr;
    };
    s_.make = [slot](entity_def& e) -> void* { return &(e.*slot).emplace(); };
  }
  // Its state hash section: the hashed fields, in table order.
  part_table& hash_as(std::string name) {
    s_.hash_name = std::move(name);
    return *this;
  }
  template <class T>
  part_table& field(std::string key, T P::*m, bool hashed = false) {
    part_field f;
    f.key = std::move(key);
    f.kind = kind_of<T>();
    f.hashed = hashed;
    f.get = [m](const void* p) { return part_value(static_cast<const P*>(p)->*m); };
    f.set = [m](void* p, const part_value& v) { static_cast<P*>(p)->*m = std::get<T>(v); };
    s_.fields.push_back(std::move(f));
    return *this;
  }
  // A string field naming a component's operation.
  part_table& binding(std::string key, std::string P::*m) {
    field(std::move(key), m);
    s_.fields.back().kind = part_kind::binding;
    return *this;
  }
  // An enum field read as one of `words` (in the enum's order).
  template <class E>
  part_table& word(std::string key, E P::*m, std::vector<std::string> words) {
    part_field f;
    f.key = std::move(key);
    f.kind = part_kind::word;
    f.words = std::move(words);
    f.get = [m](const void* p) {
      return part_value(static_cast<int>(static_cast<const P*>(p)->*m));
    };
    f.set = [m](void* p, const part_value& v) {
      static_cast<P*>(p)->*m = static_cast<E>(std::get<int>(v));
    };
    s_.fields.push_back(std::move(f));
    return *this;
  }
  part_table& then(std::function<void(P&, const std::vector<std::string>& given)> f) {
    s_.finish = [f = std::move(f)](void* p, const std::vector<std::string>& given) {
      f(*static_cast<P*>(p), given);
    };
    return *this;
  }
  part_schema build() { return std::move(s_); }

 private:
  template <class T>
  static constexpr part_kind kind_of() {
    if constexpr (std::is_same_v<T, float>)
      return part_kind::number;
    else if constexpr (std::is_same_v<T, int>)
      return part_kind::integer;
    else if constexpr (std::is_same_v<T, bool>)
      return part_kind::boolean;
    else if constexpr (std::is_same_v<T, std::string>)
      return part_kind::text;
    else if constexpr (std::is_same_v<T, vec2>)
      return part_kind::pair;
    else if constexpr (std::is_same_v<T, rgba>)
      return part_kind::colour;
    else
      static_assert(!std::is_same_v<T, T>,
                    "a part field is a float, int, bool, text, pair or colour");
  }
  part_schema s_;
};

// Every part an entity may have, in the order the state hash lists them.
const std::vector<part_schema>& entity_parts();

}  // namespace engine
