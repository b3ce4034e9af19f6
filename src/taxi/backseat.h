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

template <const auto& Table, std::size_t K>
class backseat_flag : public engine::component {
 public:
  static constexpr const auto& row = Table[K];
  static inline bool flag = false;
  void on_trigger(engine::entity& other) override {
    if (other.tag() == "backseat") flag = true;
  }
};

// Every flag of a family, in table order.
template <const auto& Table>
std::array<bool*, std::size(Table)>& backseat_flags() {
  static auto all = []<std::size_t... K>(std::index_sequence<K...>) {
    return std::array<bool*, sizeof...(K)>{&backseat_flag<Table, K>::flag...};
  }
  (std::make_index_sequence<std::size(Table)>{});
  return all;
}

}  // namespace game
