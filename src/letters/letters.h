// The letter targets a1..a46: one class template over the letter number, so
// each letter is its own class. Letter N takes a shot only while kananum is
// N - 1. Letters 1..28 also fire back, may drop an item, and go under a bomb;
// letters 29..46 only take shots.
#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/runtime/component.h"

namespace game {

inline constexpr int last_letter = 28;  // the alphabet's last letter closes a wave

// Fields of letters 1..28.
struct armed_letter_fields {
  engine::template_ref obj2;       // effect left where the letter vanished
  engine::template_ref item;       // item it may drop (tagged "Item")
  std::int32_t i = 0;              // last item-drop draw
  std::int32_t t = 0;              // last fire draw
  engine::template_ref enemyShot;  // its shot (tagged "enemyShot")
};

// Fields of letters 29..46.
struct plain_letter_fields {
  engine::template_ref obj2;
};

// What the letter steps do, shared by every letter class.
namespace letter_steps {
void take_shot(engine::component& c, int n, engine::entity& other, const engine::template_ref& obj2,
               const engine::template_ref* item, std::int32_t* draw);
void fire(engine::component& c, int n, const engine::template_ref& shot, std::int32_t& draw);
void bomb(engine::component& c, int n, const engine::template_ref& obj2);
}  // namespace letter_steps

template <int N>
class letter
    : public engine::component,
      public std::conditional_t<(N <= last_letter), armed_letter_fields, plain_letter_fields> {
  static_assert(N >= 1 && N <= 46);

 public:
  static constexpr int number = N;
  static constexpr bool armed = N <= last_letter;

  void start() override {
    if constexpr (armed) invoke_repeating(&letter::Shoot, 1.0f, 2.0f);
  }
  void on_trigger(engine::entity& other) override {
    if constexpr (armed)
      letter_steps::take_shot(*this, N, other, this->obj2, &this->item, &this->i);
    else
      letter_steps::take_shot(*this, N, other, this->obj2, nullptr, nullptr);
  }
  void update() override {
    if constexpr (armed) letter_steps::bomb(*this, N, this->obj2);
  }
  void Shoot() {
    if constexpr (armed) letter_steps::fire(*this, N, this->enemyShot, this->t);
  }
};

using a1 = letter<1>;
using a2 = letter<2>;
using a3 = letter<3>;
using a4 = letter<4>;
using a5 = letter<5>;
using a6 = letter<6>;
using a7 = letter<7>;
using a8 = letter<8>;
using a9 = letter<9>;
using a10 = letter<10>;
using a11 = letter<11>;
using a12 = letter<12>;
using a13 = letter<13>;
using a14 = letter<14>;
using a15 = letter<15>;
using a16 = letter<16>;
using a17 = letter<17>;
using a18 = letter<18>;
using a19 = letter<19>;
using a20 = letter<20>;
using a21 = letter<21>;
using a22 = letter<22>;
using a23 = letter<23>;
using a24 = letter<24>;
using a25 = letter<25>;
using a26 = letter<26>;
using a27 = letter<27>;
using a28 = letter<28>;
using a29 = letter<29>;
using a30 = letter<30>;
using a31 = letter<31>;
using a32 = letter<32>;
using a33 = letter<33>;
using a34 = letter<34>;
using a35 = letter<35>;
using a36 = letter<36>;
using a37 = letter<37>;
using a38 = letter<38>;
using a39 = letter<39>;
using a40 = letter<40>;
using a41 = letter<41>;
using a42 = letter<42>;
using a43 = letter<43>;
using a44 = letter<44>;
using a45 = letter<45>;
using a46 = letter<46>;

}  // namespace game
