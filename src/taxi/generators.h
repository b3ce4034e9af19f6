// Generators: components that spawn copies of their templates at their own
// position on fixed timetables. One template over the generator table gives
// the sixteen classes; `passmove` drifts an entity left, `destroy` removes
// it after a fixed lifetime; `passleave` removes a passenger that has drifted
// out of sight for good.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/component.h"

namespace game {

struct generator_row {
  const char* cls;
  int first_number;  // obj0.. (0), obj1.. (1), or the single `obj` (-1)
  std::size_t templates;
  float interval;                 // default repeat period
  std::span<const float> firsts;  // first delay of operation 1, 2, ...
};

// The generator classes, in table order (index = template argument).
std::span<const generator_row> generator_table();

// Field name of template i (0-based) and name of its spawn operation.
std::string generator_field(const generator_row& row, std::size_t i);
std::string generator_op(const generator_row& row, std::size_t i);

class generator_base : public engine::component {
 public:
  std::vector<engine::template_ref> obj;
  float interval = 1;

  void start() override;
  void spawn_template(std::size_t i);

 protected:
  explicit generator_base(std::size_t row_index);
  std::size_t row_index_;
};

template <std::size_t K>
class generator : public generator_base {
 public:
  generator() : generator_base(K) {}
};

using passgen = generator<0>;
using passgen1 = generator<1>;
using passgen2 = generator<2>;
using passgen3 = generator<3>;
using passgen4 = generator<4>;
using passgen5 = generator<5>;
using passgen10 = generator<6>;
using passgen20 = generator<7>;
using passgen30 = generator<8>;
using passgen45 = generator<9>;
using passgen60 = generator<10>;
using passgen2560 = generator<11>;
using passgen5060 = generator<12>;
using asphaltgen5 = generator<13>;
using asphaltgen505 = generator<14>;
using asphaltgen510 = generator<15>;
inline constexpr std::size_t generator_count = 16;

// Drifts its entity left at a fixed slow speed, faster for every letter
// wave completed in the shooter; asleep while off screen unless told.
class passmove : public engine::component {
 public:
  float speed = 0.05f;
  float gravity = 0;
  bool nonVisibleAct = false;
  engine::entity_handle rb;  // own entity when it has a rigid body
  engine::entity_handle sr;  // own entity when it has a sprite

  void start() override;
  void fixed_update() override;
};

// Removes a drifting passenger once its picture lies wholly past the edge of
// the view it drifts toward. Its mover only sends it further that way, or
// leaves it asleep where it is, so it would never be seen again: without
// this, a run that never ends keeps every passenger that ever passed.
// Looks every half second of game time; a passenger without a mover stays.
class passleave : public engine::component {
 public:
  void start() override;
  void leave();  // the repeating look, by name
};

// Removes its own entity a fixed time after it starts.
class destroy : public engine::component {
 public:
  float deleteTime = 5;
  void start() override;
};

}  // namespace game
