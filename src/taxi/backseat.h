// A family of passenger classes over a table: one class per row, each with
// its own class-wide flag, raised when the passenger touches the back seat.
// The fares and the mentality touches are two such families.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"

namespace game {

// Every flag of a family, in table order: one class-wide block per family.
template <const auto& Table>
struct backseat_flags {
  std::array<bool, std::size(Table)> flag{};
};

template <const auto& Table, std::size_t K>
class backseat_flag : public engine::component {
 public:
  static constexpr const auto& row = Table[K];
  static constexpr std::size_t index = K;
  void on_trigger(engine::entity& other) override {
    if (other.tag() == "backseat") shared<backseat_flags<Table>>().flag[K] = true;
  }
};

}  // namespace game
