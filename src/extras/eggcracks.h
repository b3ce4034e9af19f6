// The egg shows its growth before it hatches: crack k shows once growth has
// come `marks[k]` of the way to the nest's 100, while the pet is still an
// egg (stage 0). Presentation only; the nest keeps its own rule.
#pragma once

#include <array>

#include "platform/runtime/component.h"

namespace game {

class eggcracks : public engine::component {
 public:
  static constexpr std::array<std::int32_t, 3> marks{25, 50, 75};
  std::array<engine::entity_handle, 3> cracks{};

  void update() override;
};

}  // namespace game
