// Fares: the 21 pay classes (one template over the fare table, each with its
// own class-wide flag) and the earnings counter `scocou` that applies them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"
#include "taxi/backseat.h"

namespace game {

enum class fare_rule { fare, penalty, fixed };

struct fare_row {
  const char* cls;   // pay class name
  const char* flag;  // its class-wide flag
  fare_rule rule;
  std::int32_t bound;  // exclusive upper bound of the draw (lower bound 1)
  std::int32_t base;   // fare: base + 80 x draw; penalty: unit x draw
};

// In order of precedence: the first raised flag is the one applied.
inline constexpr std::array<fare_row, 21> fare_table{{
    {"olpay", "ol", fare_rule::fare, 10, 340},
    {"drankpay", "drank", fare_rule::fare, 30, 340},
    {"richpay", "rich", fare_rule::fare, 100, 1340},
    {"ziisanpay", "ziisan", fare_rule::fare, 40, 340},
    {"foringnerpay", "foringner", fare_rule::fare, 100, 1340},
    {"kanryoupay", "kanryou", fare_rule::fare, 10, 340},
    {"yakuzapay", "yakuza", fare_rule::fare, 50, 340},
    {"hostespay", "hostes", fare_rule::fare, 3, 340},
    {"policepay", "police", fare_rule::penalty, 3, 9000},
    {"robberypay", "robbery", fare_rule::penalty, 3, 100000},
    {"nightolpay", "nightol", fare_rule::fare, 100, 340},
    {"nightdrankpay", "nightdrank", fare_rule::fare, 200, 340},
    {"nightrichpay", "nightrich", fare_rule::fare, 300, 1340},
    {"nightziisanpay", "nightziisan", fare_rule::fare, 100, 340},
    {"nightforingnerpay", "nightforingner", fare_rule::fare, 100, 1340},
    {"nightkanryoupay", "nightkanryou", fare_rule::fare, 100, 340},
    {"nightyakuzapay", "nightyakuza", fare_rule::fare, 50, 340},
    {"nighthostespay", "nighthostes", fare_rule::fare, 3, 340},
    {"nightpolicepay", "nightpolice", fare_rule::penalty, 3, 9000},
    {"nightrobberypay", "nightrobbery", fare_rule::penalty, 3, 100000},
    {"twaelpay", "twael", fare_rule::fixed, 0, 0},
}};

// A passenger kind's pay component: raises its flag when it touches the back
// seat. Only the earnings counter lowers it.
template <std::size_t K>
using pay = backseat_flag<fare_table, K>;

using olpay = pay<0>;
using drankpay = pay<1>;
using richpay = pay<2>;
using ziisanpay = pay<3>;
using foringnerpay = pay<4>;
using kanryoupay = pay<5>;
using yakuzapay = pay<6>;
using hostespay = pay<7>;
using policepay = pay<8>;
using robberypay = pay<9>;
using nightolpay = pay<10>;
using nightdrankpay = pay<11>;
using nightrichpay = pay<12>;
using nightziisanpay = pay<13>;
using nightforingnerpay = pay<14>;
using nightkanryoupay = pay<15>;
using nightyakuzapay = pay<16>;
using nighthostespay = pay<17>;
using nightpolicepay = pay<18>;
using nightrobberypay = pay<19>;
using twaelpay = pay<20>;

// Index of the first raised pay flag, or -1; the flags stay as they are.
int first_raised_pay(engine::game_context& rt);
// Lowers every pay flag.
void lower_pay_flags(engine::game_context& rt);
// Points at a pay class's flag by table index (for registration and tests).
bool& pay_flag(engine::game_context& rt, std::size_t k);

// The earnings counter's class-wide values.
struct scocou_state {
  bool moneyui = false;
  bool backmoneyui = false;
  float score = 0;
};

// The earnings counter, on the entity of the earnings label.
class scocou : public engine::component {
 public:
  engine::entity_handle moneyUI;
  engine::entity_handle backmoneyUI;
  float mtime = 2;
  float btime = 2;
  engine::entity_handle money;
  engine::entity_handle bmoney;
  void start() override;
  void update() override;

 private:
  void popup(engine::entity_handle panel, engine::entity_handle text, const std::string& caption);
};

}  // namespace game
