// Short letter layouts: the five-letter board (letters 1..5 at random on a
// rising diagonal) and the letter feeder (ten templates on a staggered
// repeating timetable).
#pragma once

#include <array>
#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

inline constexpr int five_cells = 5;
inline constexpr int feeder_slots = 10;

// Cell k (1..5) of the five-letter board.
engine::vec2 five_cell(int k);

struct gamemanager2_state {
  std::int32_t kananum = 0;  // its own count; no letter moves it
  // i1..i5: cell k is taken (index k; 0 unused).
  std::array<bool, five_cells + 1> cell_taken{};
  // a2..a5: letter k has been placed (index k; 0 and 1 unused).
  std::array<bool, five_cells + 1> letter_placed{};
};

class gamemanager2 : public engine::component {
 public:
  std::int32_t i = 0;            // cell of the last draw
  engine::entity_handle finish;  // finish panel, shown when kananum reaches 46
  std::array<engine::template_ref, five_cells> letterUI;  // a1UI..a5UI

  void start() override;
  void update() override;
};

// Spawns copies of obj1..obj10 at its own position: SpawnObjN first 0.5 x N s
// after the start, then every `interval` s.
class abcgen10 : public engine::component {
 public:
  std::array<engine::template_ref, feeder_slots> obj;  // obj1..obj10
  float interval = 1.0f;

  void start() override;

  template <int N>
  void SpawnObj() {
    static_assert(N >= 1 && N <= feeder_slots);
    spawn_slot(N);
  }

 private:
  void spawn_slot(int n);
};

// Practice scenes have no board controller to start a run: this puts the
// shooter's letter count, bomb and lane back to a run's start values so the
// practice letters begin at the first letter. Completed waves are kept.
// Once `lastletter` (the last letter the scene offers) is hit, it gives the
// five-letter board its finish count, so the clock stops and the finish panel
// shows instead of the cue waiting for a letter that never comes; 0 keeps the
// practice open-ended.
class practicestart : public engine::component {
 public:
  std::int32_t lastletter = 0;

  void start() override;
  void update() override;
};

}  // namespace game
