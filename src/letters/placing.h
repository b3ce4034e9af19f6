// How a board puts its letters on cells: letter 1 on a drawn cell, then each
// letter not placed yet, in number order, on a cell drawn uniformly among the
// free ones (a taken cell is simply drawn again).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

// Cells and letters are numbered 1..count (index 0 unused). `place(letter,
// cell)` puts a letter down and marks its cell taken. `drawn` follows every
// draw. With no free cell left (flags written from outside) a letter is left
// out rather than drawn for ever.
template <std::size_t N, class Random, class Place>
void place_letters(Random& random, int count, const std::array<bool, N>& cell_taken,
                   std::array<bool, N>& letter_placed, std::int32_t& drawn, Place place) {
  drawn = random.range(1, count + 1);
  place(1, drawn);
  for (int n = 2; n <= count; ++n) {
    if (letter_placed[static_cast<std::size_t>(n)]) continue;
    const bool any_free = std::any_of(cell_taken.begin() + 1, cell_taken.begin() + count + 1,
                                      [](bool taken) { return !taken; });
    if (!any_free) continue;
    do {
      drawn = random.range(1, count + 1);
    } while (cell_taken[static_cast<std::size_t>(drawn)]);
    place(n, drawn);
    letter_placed[static_cast<std::size_t>(n)] = true;
  }
}

}  // namespace game
