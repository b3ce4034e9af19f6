// The pet: grows as passengers board and as it catches food, and evolves
// through twelve stages along one of three lines chosen by the win ratio.
// Its state lives in the store; `foodbutttonmanager` applies growth each frame.
#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

struct foodbutttonmanager_state {
  std::int32_t food = 0;    // food drop asked for: 0 none, 1..3 its kind
  std::int32_t growth = 0;  // per-frame copy of "growth"
};

class foodbutttonmanager : public engine::component {
 public:
  static constexpr int stages = 13;  // stage 0 (none yet) .. 12
  std::int32_t petfood2 = 0;         // food count read this frame
  std::int32_t petfood = 0;          // food count read at the last press
  engine::entity_handle petfoods;    // "PF:" label
  engine::entity_handle petgrowth;   // "Growth:" label
  std::int32_t youwin = 0;
  std::int32_t youlose = 0;
  std::int32_t pet = 0;                                // stage read this frame
  std::array<engine::entity_handle, stages> panels{};  // pet0 .. pet12

  void update() override;
  void Food();
};

// Integer win ratio in percent, 0 without any game recorded.
std::int32_t win_ratio(std::int32_t wins, std::int32_t losses);

// Drops a food item of a random kind while the pending request is its own.
template <int Kind>
class food_spawner : public engine::component {
 public:
  engine::template_ref obj0;
  engine::template_ref obj1;
  engine::template_ref obj2;

  void update() override;
};

using spown2 = food_spawner<2>;
using spown3 = food_spawner<3>;

// On a food drop: reports reaching the entity tagged "pet", then goes.
struct rideon2_state {
  bool passenger2 = false;  // a drop reached the pet, not yet counted
};

class rideon2 : public engine::component {
 public:
  void on_trigger(engine::entity& other) override;
};

}  // namespace game
