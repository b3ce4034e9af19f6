#include "letters/gamemanager.h"

#include <algorithm>

#include "letters/placing.h"
#include "letters/score.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/soundmanager.h"
#include "shell/ui.h"

namespace game {

namespace {

// Column positions from the right and row heights from the top, as exact
// single-precision decimals (not computed, so 1.2 reads as 1.2f).
constexpr std::array<float, 7> column_x{9.0f, 7.8f, 6.6f, 5.4f, 4.2f, 3.0f, 1.8f};
constexpr std::array<float, 7> row_y{3.6f, 2.4f, 1.2f, 0.0f, -1.2f, -2.4f, -3.6f};

}  // namespace

engine::vec2 board_cell(int k) {
  const int n = std::clamp(k, 1, board_slots) - 1;
  return {column_x[static_cast<std::size_t>(n / 7)], row_y[static_cast<std::size_t>(n % 7)]};
}

void gamemanager::reset_state(gamemanager_state& s) {
  auto& [bombOn, playerHit, bombCount, waveon, timeon, kananum2, finishok, playerposition, kananum,
         cell_taken, letter_placed] = s;
  bombOn = false;
  playerHit = false;
  waveon = false;
  timeon = false;
  finishok = false;
  bombCount = 0;
  kananum2 = 0;
  playerposition = 4;
  kananum = 0;
  cell_taken.fill(false);
  letter_placed.fill(false);
}

void gamemanager::start() {
  play_bgm(BGMType::InGame, *this);
  reset_state(shared<gamemanager_state>());
  // A run ends with the clock frozen and nothing else restarts it on the way
  // back in ("Play again" reloads this scene): a new run starts it again.
  rt().set_speed(1.0f);
  fill_board();
}

// Places letters 1..28 in number order, each on a cell drawn uniformly among
// the cells still free: taken cells are simply drawn again.
void gamemanager::fill_board() {
  // References, not a binding: a lambda below uses them.
  auto& cell_taken = shared<gamemanager_state>().cell_taken;
  auto& letter_placed = shared<gamemanager_state>().letter_placed;
  auto& random = rt().random();
  auto place = [&](int letter, int cell) {
    spawn(letterUI[static_cast<std::size_t>(letter - 1)], board_cell(cell), 0.0f);
    cell_taken[static_cast<std::size_t>(cell)] = true;
  };
  // The fill clears the flags first, so a free cell always exists in play.
  place_letters(random, wave_letters, cell_taken, letter_placed, i, place);
}

void gamemanager::update() {
  auto& [bombOn, playerHit, bombCount, waveon, timeon, kananum2, finishok, playerposition, kananum,
         cell_taken, letter_placed] = shared<gamemanager_state>();
  if (kananum == wave_letters) {
    cell_taken.fill(false);
    letter_placed.fill(false);
    fill_board();
    kananum = 0;
    ++kananum2;
  }
  if (finishok) {
    shared<score_state>().pouse = true;
    show_entity(*this, finish, true);
  }
  if (kananum == 0) {
    show_entity(*this, wave, true);
    waveon = true;
  }
  if (kananum > 4) {
    show_entity(*this, wave, false);
    waveon = false;
  }
}

}  // namespace game
