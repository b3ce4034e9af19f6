// Stage results, the best-fare board and the unlocks they drive. The nine
// result panel classes come from one template over the result table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/runtime/component.h"
#include "shell/keys.h"

namespace game {

struct result_row {
  const char* cls;
  const char* scene;
  const char* best_key;
  const char* milestone_key;  // null for the final stage
  std::int32_t threshold;
};

inline constexpr std::array<result_row, 9> result_table{{
    {"asakusaresultgame", "asakusa", keys::HighScore, keys::passcou1, 50},
    {"asakusanightresultgame", "asakusanight", keys::HighScore2, keys::passcou2, 100},
    {"shibakouenresultgame", "shibakouen", keys::HighScore3, keys::passcou3, 60},
    {"shibakouennightresultgame", "shibakouennight", keys::HighScore4, keys::passcou4, 110},
    {"ginzaresultgame", "ginza", keys::HighScore5, keys::passcou5, 70},
    {"ginzanightresultgame", "ginzanight", keys::HighScore6, keys::passcou6, 120},
    {"kabukityouresultgame", "kabukityou", keys::HighScore7, keys::passcou7, 80},
    {"kabukityounightresultgame", "kabukityounight", keys::HighScore8, keys::passcou8, 130},
    {"twaelresultgame", "twael", keys::HighScore9, nullptr, 0},
}};

class result_base : public engine::component {
 public:
  std::int32_t highScore = 0;
  engine::entity_handle resultscore;
  engine::entity_handle bestscore;
  engine::entity_handle resultUI;

  void start() override;
  void update() override;

 protected:
  explicit result_base(const result_row& row) : row_(row) {}
  const result_row& row_;
};

template <std::size_t K>
class resultgame : public result_base {
 public:
  resultgame() : result_base(result_table[K]) {}
};

using asakusaresultgame = resultgame<0>;
using asakusanightresultgame = resultgame<1>;
using shibakouenresultgame = resultgame<2>;
using shibakouennightresultgame = resultgame<3>;
using ginzaresultgame = resultgame<4>;
using ginzanightresultgame = resultgame<5>;
using kabukityouresultgame = resultgame<6>;
using kabukityounightresultgame = resultgame<7>;
using twaelresultgame = resultgame<8>;

// The eight best fares, one label each, as stored when the board started.
class highscore : public engine::component {
 public:
  std::array<std::int32_t, 8> best{};
  std::array<engine::entity_handle, 8> labels{};
  void start() override;
  void update() override;
};

// Reveals the later district entries as their milestones are stored.
class selectui : public engine::component {
 public:
  engine::entity_handle asakusanightUI, shibakouenUI, shibakouennaightresultUI, ginzaresultUI,
      ginzanightresultUI, kabukityouresultUI, kabukityounightresultUI;
  void update() override;
};

// Reveals the later day districts in pairs.
class taxiui : public engine::component {
 public:
  engine::entity_handle shibakouenUI, shibakouenUI2, ginzaresultUI, ginzaresultUI2,
      kabukityouresultUI, kabukityouresultUI2;
  void update() override;
};

// Reveals the final stage when the last milestone is stored and every
// district's best fare reaches its mark.
class twaelui : public engine::component {
 public:
  static constexpr std::array<std::int32_t, 8> marks{300000, 1000000, 400000, 1500000,
                                                     500000, 2000000, 600000, 3000000};
  engine::entity_handle twaelUI;
  std::array<std::int32_t, 8> best{};
  void start() override;
  void update() override;
};

}  // namespace game
