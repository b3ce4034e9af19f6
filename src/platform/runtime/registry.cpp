// Field type names and the class registry.
#include "platform/runtime/registry.h"

#include <stdexcept>
#include <utility>

namespace engine {

// The words are not always the enumerators' own: real reads "float" and templ reads "template".
const char* field_type_name(field_type t) {
  switch (t) {
    case field_type::boolean:
      return "boolean";
    case field_type::integer:
      return "integer";
    case field_type::real:
      return "float";
    case field_type::text:
      return "text";
    case field_type::entity:
      return "entity";
    case field_type::templ:
      return "template";
  }
  return "unknown";
}

// Linear search where the first match wins; the pointer leads into fields, so growing that vector
// can invalidate it.
const field_info* class_info::field(const std::string& n) const {
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const op_info* class_info::op(const std::string& n) const {
  for (const auto& o : ops)
    if (o.name == n) return &o;
  return nullptr;
}

// The duplicate check comes before either map changes, so a refused class leaves the registry as
// it was.
void registry::add(class_info info) {
  // Two classes under one name would leave scenes naming whichever came last.
  if (classes_.count(info.name))
    throw std::invalid_argument("component class \"" + info.name + "\" registered twice");
  // Copied out because info is moved from below while its name is still needed as the key.
  std::string name = info.name;
  names_[info.type].push_back(name);
  classes_.emplace(std::move(name), std::move(info));
}

// Classes sharing a block each pass the same number to add, so one number can arrive several
// times.
class_store registry::make_store() const {
  class_store out;
  for (const auto& [name, info] : classes_)
    for (const auto& b : info.blocks) out.add(b.number, b.make);
  return out;
}

const std::vector<std::string>* registry::names_of(std::type_index type) const {
  auto it = names_.find(type);
  return it == names_.end() ? nullptr : &it->second;
}

// Map nodes stay put, so the pointer outlives later calls to add.
const class_info* registry::find(const std::string& name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

}  // namespace engine
