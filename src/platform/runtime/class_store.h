// The class-wide values of one runtime: one block of each kind the classes
// declare (a plain struct of the values one class, or one family, shares),
// made fresh when the runtime is made and gone with it. Game code reaches its
// blocks by type through its component (`shared<S>()`); nothing class-wide
// lives in the process, so two runtimes share nothing.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace engine {

class class_store {
 public:
  // A block of the values of type S, made fresh on first use when the classes
  // did not declare it (a class used without being listed).
  template <class S>
  S& get() {
    auto [it, made] = blocks_.try_emplace(typeid(S));
    if (made) it->second = std::make_shared<S>();
    return *static_cast<S*>(it->second.get());
  }
  // Read-only: a block the classes declared. Throws when there is none.
  template <class S>
  const S& get() const {
    auto it = blocks_.find(typeid(S));
    if (it == blocks_.end())
      throw std::logic_error(std::string("no class-wide block ") + typeid(S).name());
    return *static_cast<const S*>(it->second.get());
  }
  // Adds a fresh block of a declared kind unless one is there.
  void add(std::type_index type, std::shared_ptr<void> (*make)()) {
    auto [it, made] = blocks_.try_emplace(type);
    if (made) it->second = make();
  }
  std::size_t size() const { return blocks_.size(); }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> blocks_;
};

}  // namespace engine
