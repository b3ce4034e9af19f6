#include "letters/fiveletters.h"

#include <string>

#include "letters/gamemanager.h"
#include "letters/placing.h"
#include "letters/score.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/ui.h"

namespace game {

namespace {

constexpr std::array<engine::vec2, five_cells> five_table{
    {{10.5f, -2.4f}, {11.0f, -1.2f}, {11.5f, 0.0f}, {12.0f, 1.2f}, {12.5f, 2.4f}}};

// The count the finish rule waits for.
constexpr std::int32_t five_finish = 46;

}  // namespace

engine::vec2 five_cell(int k) {
  if (k < 1 || k > five_cells) return five_table[0];
  return five_table[static_cast<std::size_t>(k - 1)];
}

void gamemanager2::start() {
  // References, not a binding: a lambda below uses them.
  auto& s = shared<gamemanager2_state>();
  auto& cell_taken = s.cell_taken;
  auto& letter_placed = s.letter_placed;
  s.kananum = 0;
  cell_taken.fill(false);
  letter_placed.fill(false);
  auto& random = rt().random();
  auto place = [&](int letter, int cell) {
    spawn(letterUI[static_cast<std::size_t>(letter - 1)], five_cell(cell), 0.0f);
    cell_taken[static_cast<std::size_t>(cell)] = true;
  };
  // The flags were just cleared, so every letter finds a free cell.
  place_letters(random, five_cells, cell_taken, letter_placed, i, place);
}

// The finish rule: waits for a count of 46, which no letter gives; a practice
// scene's practicestart sets it once the scene's last letter is hit.
void gamemanager2::update() {
  auto& [kananum, cell_taken, letter_placed] = shared<gamemanager2_state>();
  if (kananum != five_finish) return;
  shared<timer_state>().pouse = true;
  show_entity(*this, finish, true);
}

void abcgen10::start() {
  if (!(interval > 0.0f)) {
    rt().log("abcgen10 on \"" + owner().name() + "\": interval " + std::to_string(interval) +
             " is not above 0; using 1");
    interval = 1.0f;
  }
  for (int n = 1; n <= feeder_slots; ++n)
    invoke_repeating("SpawnObj" + std::to_string(n), 0.5f * static_cast<float>(n), interval);
}

void abcgen10::spawn_slot(int n) {
  spawn(obj[static_cast<std::size_t>(n - 1)], owner().position(), owner().rotation());
}

void practicestart::start() {
  shared<gamemanager_state>().kananum = 0;
  shared<gamemanager_state>().bombOn = false;
  shared<gamemanager_state>().playerHit = false;
  shared<gamemanager_state>().bombCount = 0;
  shared<gamemanager_state>().timeon = false;
  shared<gamemanager_state>().playerposition = 4;
}

void practicestart::update() {
  if (lastletter > 0 && shared<gamemanager_state>().kananum >= lastletter) {
    shared<gamemanager2_state>().kananum = five_finish;
    // The board's finish rule raises the clock's pause on seeing the count;
    // raising it here too stops the clock in this very frame, however the
    // frame orders the three components.
    shared<timer_state>().pouse = true;
  }
}

}  // namespace game
