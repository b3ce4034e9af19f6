// The explicit list of component classes the scenes may name: for each class
// its factory, its fields (scene settings, instance fields, class-wide state)
// and the operations that calls, buttons and the console may run by name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/types.h"

namespace engine {

struct field_info {
  std::string name;
  field_type type = field_type::integer;
  bool setting = false;  // may be given in scene data
  bool shared = false;   // class-wide (static) rather than per instance
  value default_value;   // for settings: what the class gives
  // For shared fields the component pointer is ignored and may be null.
  std::function<value(const component*)> get;
  std::function<void(component*, const value&)> set;
};

struct op_info {
  std::string name;
  std::function<void(component&)> run;
};

struct class_info {
  std::string name;
  std::function<std::unique_ptr<component>()> make;
  std::vector<field_info> fields;
  std::vector<op_info> ops;

  const field_info* field(const std::string& n) const;
  const op_info* op(const std::string& n) const;
};

class registry {
 public:
  void add(class_info info);
  const class_info* find(const std::string& name) const;
  const std::map<std::string, class_info>& all() const { return classes_; }

 private:
  std::map<std::string, class_info> classes_;
};

template <class T>
constexpr field_type field_type_of() {
  if constexpr (std::is_same_v<T, bool>) return field_type::boolean;
  else if constexpr (std::is_same_v<T, std::int32_t>) return field_type::integer;
  else if constexpr (std::is_same_v<T, float>) return field_type::real;
  else if constexpr (std::is_same_v<T, std::string>) return field_type::text;
  else if constexpr (std::is_same_v<T, entity_handle>) return field_type::entity;
  else {
    static_assert(std::is_same_v<T, template_ref>, "unsupported field type");
    return field_type::templ;
  }
}

// Builds a class_info for component class C:
//   class_def<scocou>("scocou")
//       .setting("moneyUI", &scocou::moneyUI)
//       .shared("score", &scocou::score)
//       .op("LoadingNewScene", &loader::LoadingNewScene)
//       .build();
// A setting's default is the value a freshly made C holds.
template <class C>
class class_def {
 public:
  explicit class_def(std::string name) {
    info_.name = std::move(name);
    info_.make = [] { return std::make_unique<C>(); };
  }

  // Instance field given by scene data (and readable by the console).
  template <class T>
  class_def& setting(std::string name, T C::*member) {
    return instance(std::move(name), member, true);
  }
  // Instance field the console may read and write; scene data may not set it.
  template <class T>
  class_def& field(std::string name, T C::*member) {
    return instance(std::move(name), member, false);
  }
  // Class-wide field: a static member of C.
  template <class T>
  class_def& shared(std::string name, T* ptr) {
    field_info f;
    f.name = std::move(name);
    f.type = field_type_of<T>();
    f.shared = true;
    f.get = [ptr](const component*) { return value{*ptr}; };
    f.set = [ptr](component*, const value& v) { *ptr = std::get<T>(v); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <class B>
  class_def& op(std::string name, void (B::*fn)()) {
    static_assert(std::is_base_of_v<B, C>);
    info_.ops.push_back({std::move(name), [fn](component& c) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  class_info build() { return std::move(info_); }

 private:
  template <class T, class B>
  class_def& instance(std::string name, T B::*member, bool setting) {
    static_assert(std::is_base_of_v<B, C>);
    field_info f;
    f.name = std::move(name);
    f.type = field_type_of<T>();
    f.setting = setting;
    C fresh;
    f.default_value = value{fresh.*member};
    f.get = [member](const component* c) { return value{static_cast<const C*>(c)->*member}; };
    f.set = [member](component* c, const value& v) { static_cast<C*>(c)->*member = std::get<T>(v); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  class_info info_;
};

}  // namespace engine
