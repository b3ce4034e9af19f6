// The explicit list of component classes the scenes may name: for each class
// its factory, its fields (scene settings, instance fields, class-wide state)
// and the operations that calls, buttons and the console may run by name.
// Class-wide values live in blocks (plain structs) that each runtime makes
// fresh from the kinds the classes declare (`registry::make_store`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/runtime/class_store.h"
#include "platform/runtime/component.h"
#include "platform/runtime/types.h"

namespace engine {

struct field_info {
  std::string name;
  field_type type = field_type::integer;
  bool setting = false;  // may be given in scene data
  bool shared = false;   // class-wide (in a runtime's class store) rather than per instance
  value default_value;   // for settings: what the class gives
  // Instance fields: on a component.
  std::function<value(const component*)> get;
  std::function<void(component*, const value&)> set;
  // Shared fields: in a runtime's class-wide values.
  std::function<value(const class_store&)> get_shared;
  std::function<void(class_store&, const value&)> set_shared;
};

struct op_info {
  std::string name;
  std::function<void(component&)> run;
  std::optional<op_key> key;  // the member function it runs, for typed calls
};

// One kind of class-wide block a class uses, and how to make a fresh one.
struct class_block {
  std::type_index type;
  std::size_t number;  // its `detail::block_number`, where each runtime keeps it
  std::shared_ptr<void> (*make)();
};

struct class_info {
  std::string name;
  std::type_index type = typeid(void);  // the C++ class, for typed lookups
  std::function<std::unique_ptr<component>()> make;
  std::vector<field_info> fields;
  std::vector<op_info> ops;
  std::vector<class_block> blocks;  // every class-wide block it uses, with fields or not

  const field_info* field(const std::string& n) const;
  const op_info* op(const std::string& n) const;
};

class registry {
 public:
  // Throws std::invalid_argument when a class of that name is already listed.
  void add(class_info info);
  const class_info* find(const std::string& name) const;
  const std::map<std::string, class_info>& all() const { return classes_; }
  // The names a C++ class is listed under (usually one), or null.
  const std::vector<std::string>* names_of(std::type_index type) const;
  // Fresh class-wide values for one runtime: a block of each kind any listed
  // class declares, made once however many classes share it.
  class_store make_store() const;

 private:
  std::map<std::string, class_info> classes_;
  std::map<std::type_index, std::vector<std::string>> names_;
};

template <class T>
constexpr field_type field_type_of() {
  if constexpr (std::is_enum_v<T>)
    return field_type::integer;
  else if constexpr (std::is_same_v<T, bool>)
    return field_type::boolean;
  else if constexpr (std::is_same_v<T, std::int32_t>)
    return field_type::integer;
  else if constexpr (std::is_same_v<T, float>)
    return field_type::real;
  else if constexpr (std::is_same_v<T, std::string>)
    return field_type::text;
  else if constexpr (std::is_same_v<T, entity_handle>)
    return field_type::entity;
  else {
    static_assert(std::is_same_v<T, template_ref>, "unsupported field type");
    return field_type::templ;
  }
}

namespace detail {
template <class M>
struct member_of;
template <class T, class B>
struct member_of<T B::*> {
  using type = T;
  using owner = B;
};

// An enum travels as the integer it stands for; every other type as itself.
template <class T>
value to_value(const T& x) {
  if constexpr (std::is_enum_v<T>)
    return value{static_cast<std::int32_t>(x)};
  else
    return value{x};
}
template <class T>
T from_value(const value& v) {
  if constexpr (std::is_enum_v<T>)
    return static_cast<T>(std::get<std::int32_t>(v));
  else
    return std::get<T>(v);
}

// The element type of an array member (std::array or built-in array).
template <class A>
using element_of = std::remove_cvref_t<decltype(std::declval<A&>()[0])>;
}  // namespace detail

// Builds a class_info for component class C:
//   class_def<scocou>("scocou")
//       .setting("moneyUI", &scocou::moneyUI)
//       .shared("score", &scocou_state::score)
//       .op("LoadingNewScene", &loader::LoadingNewScene)
//       .build();
// A setting's default is the value a freshly made C holds.
template <class C>
class class_def {
 public:
  explicit class_def(std::string name) {
    info_.name = std::move(name);
    info_.type = typeid(C);
    info_.make = [] { return std::make_unique<C>(); };
  }

  // Instance field given by scene data (and readable by the console). The
  // member may be declared in a base class of C.
  template <class M>
  class_def& setting(std::string name, M member) {
    return instance(std::move(name), member, true);
  }
  // Instance field the console may read and write; scene data may not set it.
  template <class M>
  class_def& field(std::string name, M member) {
    return instance(std::move(name), member, false);
  }
  // One element of an array member, under its own name ("obj3").
  template <class M>
  class_def& setting_at(std::string name, M array, std::size_t index) {
    return element(std::move(name), array, index, true);
  }
  template <class M>
  class_def& field_at(std::string name, M array, std::size_t index) {
    return element(std::move(name), array, index, false);
  }
  // Class-wide field: a member of block S, a plain struct whose fresh value
  // is the state at start. An enum reads and writes as its integer value.
  template <class T, class S>
  class_def& shared(std::string name, T S::*member) {
    return shared_field<T, S>(
        std::move(name), [member](auto& s) -> auto& { return s.*member; });
  }
  // A class-wide enum that only takes the values first..last; others are
  // ignored.
  template <class E, class S>
  requires std::is_enum_v<E> class_def& shared(std::string name, E S::*member, E first, E last) {
    shared(std::move(name), member);
    info_.fields.back().set_shared = [member, first, last](class_store& st, const value& v) {
      const auto n = std::get<std::int32_t>(v);
      if (n >= static_cast<std::int32_t>(first) && n <= static_cast<std::int32_t>(last))
        st.get<S>().*member = static_cast<E>(n);
    };
    return *this;
  }
  // One element of a class-wide array member of block S.
  template <class A, class S>
  class_def& shared_at(std::string name, A S::*array, std::size_t index) {
    check_index(S{}.*array, index);
    using T = detail::element_of<A>;
    return shared_field<T, S>(
        std::move(name), [ array, index ](auto& s) -> auto& { return (s.*array)[index]; });
  }
  // A class-wide block that neither scenes nor the console read (a registered
  // instance, a said-once flag), declared so each runtime makes it fresh.
  template <class S>
  class_def& block() {
    static_assert(std::is_default_constructible_v<S>, "a class-wide block starts as S{}");
    for (const auto& b : info_.blocks)
      if (b.type == std::type_index(typeid(S))) return *this;
    info_.blocks.push_back({typeid(S), detail::block_number<S>(),
                            [] { return std::static_pointer_cast<void>(std::make_shared<S>()); }});
    return *this;
  }
  template <class B>
  class_def& op(std::string name, void (B::*fn)()) {
    static_assert(std::is_base_of_v<B, C>);
    info_.ops.push_back(
        {std::move(name), [fn](component& c) { (static_cast<C&>(c).*fn)(); }, op_key::of(fn)});
    return *this;
  }
  class_info build() { return std::move(info_); }

 private:
  template <class M>
  class_def& instance(std::string name, M member, bool setting) {
    static_assert(std::is_member_object_pointer_v<M>, "expected a pointer to a data member");
    using T = typename detail::member_of<M>::type;
    static_assert(std::is_base_of_v<typename detail::member_of<M>::owner, C>,
                  "member of an unrelated class");
    T C::*own = member;
    return add_instance<T>(
        std::move(name), setting, [own](auto& c) -> auto& { return c.*own; });
  }
  template <class M>
  class_def& element(std::string name, M array, std::size_t index, bool setting) {
    static_assert(std::is_member_object_pointer_v<M>, "expected a pointer to an array member");
    using A = typename detail::member_of<M>::type;
    static_assert(std::is_base_of_v<typename detail::member_of<M>::owner, C>,
                  "member of an unrelated class");
    using T = detail::element_of<A>;
    A C::*own = array;
    check_index(C{}.*own, index);
    return add_instance<T>(
        std::move(name), setting, [ own, index ](auto& c) -> auto& { return (c.*own)[index]; });
  }
  // `at` maps a component, const or not, to the field's storage.
  template <class T, class At>
  class_def& add_instance(std::string name, bool setting, At at) {
    field_info f;
    f.name = std::move(name);
    f.type = field_type_of<T>();
    f.setting = setting;
    const C fresh;
    f.default_value = detail::to_value(at(fresh));
    f.get = [at](const component* c) { return detail::to_value(at(*static_cast<const C*>(c))); };
    f.set = [at](component* c, const value& v) {
      at(*static_cast<C*>(c)) = detail::from_value<T>(v);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // `at` maps block S, const or not, to the field's storage.
  template <class T, class S, class At>
  class_def& shared_field(std::string name, At at) {
    block<S>();
    field_info f;
    f.name = std::move(name);
    f.type = field_type_of<T>();
    f.shared = true;
    f.get_shared = [at](const class_store& st) { return detail::to_value(at(st.get<S>())); };
    f.set_shared = [at](class_store& st, const value& v) {
      at(st.get<S>()) = detail::from_value<T>(v);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  template <class A>
  static void check_index(const A& array, std::size_t index) {
    if (index >= std::size(array))
      throw std::out_of_range("array field index " + std::to_string(index));
  }
  class_info info_;
};

}  // namespace engine
