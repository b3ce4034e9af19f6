// The class-wide values of one runtime: one block of each kind the classes
// declare (a plain struct of the values one class, or one family, shares),
// made fresh when the runtime is made and gone with it. Game code reaches its
// blocks by type through its component (`shared<S>()`); nothing class-wide
// lives in the process, so two runtimes share nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {

namespace detail {
// Each kind of block gets a small number the first time it is named, the
// same for every runtime of the process: a block is then found by indexing,
// not by hashing its type (game code reads them in every step).
inline std::size_t next_block_number() {
  static std::atomic<std::size_t> next{0};
  return next++;
}
template <class S>
std::size_t block_number() {
  static const std::size_t number = next_block_number();
  return number;
}
}  // namespace detail

class class_store {
 public:
  // A block of the values of type S, made fresh on first use when the classes
  // did not declare it (a class used without being listed).
  template <class S>
  S& get() {
    std::shared_ptr<void>& block = slot(detail::block_number<S>());
    if (!block) block = std::make_shared<S>();
    return *static_cast<S*>(block.get());
  }
  // Read-only: a block the classes declared. Throws when there is none.
  template <class S>
  const S& get() const {
    const std::size_t number = detail::block_number<S>();
    if (number >= blocks_.size() || !blocks_[number])
      throw std::logic_error(std::string("no class-wide block ") + typeid(S).name());
    return *static_cast<const S*>(blocks_[number].get());
  }
  // Adds a fresh block of a declared kind (its `block_number`) unless one is there.
  void add(std::size_t number, std::shared_ptr<void> (*make)()) {
    std::shared_ptr<void>& block = slot(number);
    if (!block) block = make();
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto& b : blocks_) n += b != nullptr;
    return n;
  }

 private:
  std::shared_ptr<void>& slot(std::size_t number) {
    if (number >= blocks_.size()) blocks_.resize(number + 1);
    return blocks_[number];
  }
  std::vector<std::shared_ptr<void>> blocks_;  // by block number; empty where unused
};

}  // namespace engine
