// The two token displays: both show "Token:" with the count and hand out the
// tokens of a watched advert. `datamanager` also starts the game clock and the
// title music; `tokenmanager` also grants the first 10 tokens.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

class token_display : public engine::component {
 public:
  std::int32_t playtoken = 0;   // count shown this frame
  engine::entity_handle token;  // the "Token:" label

 protected:
  // Shows the count read at the top of the frame, then consumes the advert
  // grant flag, adding `grant` tokens when it was up.
  void show_and_grant(std::int32_t count, std::int32_t grant);
};

class datamanager : public token_display {
 public:
  void start() override;
  void update() override;
};

class tokenmanager : public token_display {
 public:
  static constexpr std::int32_t first_tokens = 10;
  void update() override;
};

}  // namespace game
