// The board controller of the letter shooter and the shooter's class-wide
// state: the flags and counters through which letters, craft, weapons and the
// counters talk. The state lives for the whole process; only the shooter's
// start resets it (kananum2 in particular outlives the scene: the taxi's
// scrolling mover reads it).
#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

inline constexpr int board_slots = 46;   // cells and letter slots the state is sized for
inline constexpr int wave_letters = 28;  // letters a wave places, on cells 1..28

// Cell k (1..46): column (k-1)/7 from the right, row (k-1)%7 from the top.
engine::vec2 board_cell(int k);

// The shooter's class-wide state, in declared order.
struct gamemanager_state {
  bool bombOn = false;
  bool playerHit = false;
  std::int32_t bombCount = 0;
  bool waveon = false;
  bool timeon = false;
  std::int32_t kananum2 = 0;
  bool finishok = false;
  std::int32_t playerposition = 0;
  std::int32_t kananum = 0;
  // i1..i46: cell k is taken in this wave (index k; 0 unused).
  std::array<bool, board_slots + 1> cell_taken{};
  // a2..a46: letter k has been placed in this wave (index k; 0 and 1 unused).
  std::array<bool, board_slots + 1> letter_placed{};
};

class gamemanager : public engine::component {
 public:
  std::int32_t i = 0;                                      // cell of the last draw
  engine::entity_handle wave;                              // the wave caption
  engine::entity_handle finish;                            // the finish panel
  std::array<engine::template_ref, board_slots> letterUI;  // a1UI..a46UI (index N-1)

  void start() override;
  void update() override;

  // Sets every class-wide field to its value at a shooter start.
  static void reset_state(gamemanager_state& s);

 private:
  void fill_board();
};

}  // namespace game
