// Six achievements for winning streaks and win totals: each reached one is
// marked in the store for good, and the panel of every marked one is shown.
#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

class achievemanager : public engine::component {
 public:
  engine::entity_handle winconti5UI;
  engine::entity_handle winconti10UI;
  engine::entity_handle winconti20UI;
  engine::entity_handle win100UI;
  engine::entity_handle win1000UI;
  engine::entity_handle win3000UI;
  std::int32_t youwin = 0;
  std::int32_t youwinconti = 0;

  void update() override;

  struct mark {
    const char* key;
    std::int32_t achievemanager::*counter;  // streak or total wins
    std::int32_t threshold;
    engine::entity_handle achievemanager::*panel;
  };
  static const std::array<mark, 6> marks;
};

}  // namespace game
