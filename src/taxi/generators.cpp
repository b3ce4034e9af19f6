/*
 * Spawns templates on timetables and moves and removes entities of the scene. A generator takes
 * its template count and interval from its table row when built; start() then sets up one
 * repeating call per template. passmove drives a body at a speed that grows with the shared
 * kananum2, and passleave works out the same drift to remove entities that have left the view.
 */
#include "taxi/generators.h"

#include <cmath>

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"

namespace game {

namespace {

// First spawn times, one per template. The shorter prefixes and plus50 are built from this table,
// so a change to an early entry moves those generators too.
constexpr std::array<float, 60> standard{
    1,    2,    3,    4,  4.5,  5,    6,    7,  8,    9,  10,   12, 13,   14,   15,
    16.5, 17,   17.5, 18, 19,   20,   22,   23, 24,   25, 26,   27, 28.5, 29,   29.5,
    30,   30.5, 31,   32, 33,   33.5, 34,   35, 36,   37, 37.5, 38, 39,   39.5, 40,
    42,   43,   43.5, 44, 44.5, 45,   45.5, 46, 46.5, 47, 47.5, 48, 48.5, 49,   49.5};

// Runs from 51 to 99.5.
constexpr std::array<float, 60> plus50 = [] {
  std::array<float, 60> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = standard[i] + 50;
  return t;
}();

// The first 45 standard entries, then 40.5.
constexpr std::array<float, 46> first45 = [] {
  std::array<float, 46> t{};
  for (std::size_t i = 0; i < 45; ++i) t[i] = standard[i];
  t[45] = 40.5f;
  return t;
}();

// The first 29 standard entries are the timetable; its 30th template keeps
// to the standard timetable's next entry (29.5) so it is spawned too.
constexpr std::span<const float> first30{standard.data(), 30};

// The times span 48.5, less than the interval of 50, so every template has come once before the
// first returns at 75.5.
constexpr std::array<float, 60> from25{
    25.5, 26.5, 27.5, 28.5, 29,   29.5, 30,   31.5, 32.5, 33.5, 34.5, 36.5, 37.5, 38.5, 39,
    41,   41.5, 42,   42.5, 43.5, 44.5, 46.5, 47.5, 48.5, 49.5, 50.5, 51.5, 53,   53.5, 54,
    54.5, 55,   55.5, 56,   57.5, 58,   58.5, 59,   60,   61.5, 62,   62.5, 63.5, 64,   64.5,
    66.5, 67.5, 68,   68.5, 69,   69.5, 70,   70.5, 71,   71.5, 72,   72.5, 73,   73.5, 74};

constexpr std::array<float, 1> one{1};
constexpr std::array<float, 2> g2{20, 40};
constexpr std::array<float, 3> g3{45, 55, 65};
constexpr std::array<float, 4> g4{1, 2, 3, 4};
constexpr std::array<float, 5> g5{10, 14, 19, 23, 27};
// With the interval of 50 the spawns keep roughly even gaps across the repeat: 4, 15, 25, 35, 44,
// then 54.
constexpr std::array<float, 5> road5{4, 15, 25, 35, 44};
constexpr std::array<float, 5> road505{9, 20, 30, 40, 50};
constexpr std::array<float, 5> road510{14, 25, 35, 45, 55};

// `passgen` starts at its interval; its timetable is filled in at start.
const std::array<generator_row, generator_count> table{{
    {"passgen", -1, 1, 1, {}},
    {"passgen1", 0, 1, 1, one},
    {"passgen2", 0, 2, 1, g2},
    {"passgen3", 0, 3, 30, g3},
    {"passgen4", 0, 4, 1, g4},
    {"passgen5", 0, 5, 20, g5},
    {"passgen10", 0, 10, 1, std::span<const float>(standard.data(), 10)},
    {"passgen20", 0, 20, 1, std::span<const float>(standard.data(), 20)},
    {"passgen30", 0, 30, 1, first30},
    {"passgen45", 1, 46, 1, first45},
    {"passgen60", 1, 60, 50, standard},
    {"passgen2560", 1, 60, 50, from25},
    {"passgen5060", 1, 60, 50, plus50},
    {"asphaltgen5", 0, 5, 50, road5},
    {"asphaltgen505", 0, 5, 50, road505},
    {"asphaltgen510", 0, 5, 50, road510},
}};

}  // namespace

std::span<const generator_row> generator_table() { return table; }

// Numbering starts at the row's first_number: passgen2 has obj0 and obj1, passgen60 has obj1 to
// obj60.
std::string generator_field(const generator_row& row, std::size_t i) {
  if (row.first_number < 0) return "obj";
  return "obj" + std::to_string(i + static_cast<std::size_t>(row.first_number));
}

std::string generator_op(const generator_row& row, std::size_t i) {
  if (row.first_number < 0) return "SpawnObj";
  // Counts from 1 whatever first_number is, so SpawnObj1 goes with obj0 in passgen2 but with obj1
  // in passgen60.
  return "SpawnObj" + std::to_string(i + 1);
}

// The index is not checked, so it must be below generator_count.
generator_base::generator_base(std::size_t row_index)
    : obj(table[row_index].templates), interval(table[row_index].interval), row_index_(row_index) {}

void generator_base::start() {
  const generator_row& row = table[row_index_];
  for (std::size_t i = 0; i < row.templates; ++i) {
    // The span is indexed unchecked, so a row needs at least as many firsts as templates. A
    // negative first_number uses the interval instead and never touches the empty span.
    const float first = row.first_number < 0 ? interval : row.firsts[i];
    invoke_repeating(generator_op(row, i), first, interval);
  }
}

void generator_base::spawn_template(std::size_t i) {
  if (i < obj.size()) spawn(obj[i], owner().position(), owner().rotation());
}

void passmove::start() {
  // An entity without a body leaves rb empty, which turns fixed_update() off.
  rb = owner().has_body() ? owner().handle() : engine::entity_handle{};
  sr = owner().sprite() ? owner().handle() : engine::entity_handle{};
}

void passmove::fixed_update() {
  if (rb.empty()) return;
  // Off screen the body is put to sleep unless nonVisibleAct is set.
  if (owner().visible_on_screen() || nonVisibleAct) {
    const float waves = static_cast<float>(shared<gamemanager_state>().kananum2);
    // With speed 2 and kananum2 at 3 the x velocity is 2 * (-1.5 - 1) = -5, so a positive speed
    // moves left, faster as the count rises.
    owner().set_velocity({speed * (-0.5f * waves - 1.0f), -gravity});
  } else {
    owner().sleep();
  }
}

void passleave::start() { invoke_repeating(&passleave::leave, 0.5f, 0.5f); }

void passleave::leave() {
  const passmove* mover = owner().get<passmove>();
  const engine::sprite* pic = owner().sprite();
  // Without a mover or a sprite there is no drift or size to judge by, so the entity stays.
  if (!mover || !pic) return;
  // The drift its mover gives it (see passmove::fixed_update).
  const float waves = static_cast<float>(shared<gamemanager_state>().kananum2);
  // Must stay the same formula as the mover's, since the sign of each part picks the edge tested
  // below.
  const engine::vec2 drift{mover->speed * (-0.5f * waves - 1.0f), -mover->gravity};
  const engine::camera& cam = rt().camera();
  const engine::vec2 at = owner().position();
  // A mirrored entity has a negative scale; abs keeps its half size positive.
  const engine::vec2 half{std::abs(pic->size.x * owner().scale().x) * 0.5f,
                          std::abs(pic->size.y * owner().scale().y) * 0.5f};
  // The width is taken as 16:9 whatever the window: a half height of 4.5 gives a half width of 8.
  const engine::vec2 view{cam.half_height * 16.0f / 9.0f, cam.half_height};
  // Past an edge on the side it drifts to: further along that axis only.
  const auto gone = [](float at, float half, float centre, float view, float drift) {
    // With the centre at 0, a half view of 8 and a half size of 1, a left drifter is gone below
    // -9. One still waiting beyond the right edge is kept, and zero drift never counts as gone.
    return (drift < 0.0f && at + half < centre - view) ||
           (drift > 0.0f && at - half > centre + view);
  };
  if (gone(at.x, half.x, cam.center.x, view.x, drift.x) ||
      gone(at.y, half.y, cam.center.y, view.y, drift.y))
    owner().remove();
}

void destroy::start() { owner().remove(deleteTime); }

}  // namespace game
