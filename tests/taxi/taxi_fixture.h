// A small taxi stage for unit tests: the shell and taxi classes, a runtime
// over an in-memory store, and helpers to load JSON text and run frames.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "letters/register_letters.h"
#include "shell/register_shell.h"
#include "taxi/register.h"
#include "game_fixture.h"
#include "shell/resultbutton.h"
#include "taxi/fares.h"
#include "taxi/hazards.h"
#include "taxi/mencou.h"
#include "taxi/rideon.h"
#include "taxi/touch.h"

namespace taxi_test {

inline const engine::registry& classes() {
  return game_test::classes_of<&game::register_shell, &game::register_letters, &game::register_taxi>();
}

// Every class-wide flag the taxi reads back to its process-start value.
inline void clear_shared_state() {
  game::lower_pay_flags();
  for (std::size_t k = 0; k < game::touch_table.size(); ++k) game::touch_flag(k) = false;
  game::rideon::passenger = false;
  game::resultbutton::result = false;
  game::scocou::score = 0;
  game::passcou::count = 0;
  game::mencou::mencount = 0;
  game::mencou::pouse = false;
}

class stage : public game_test::runtime_test {
 protected:
  void SetUp() override {
    clear_shared_state();
    make_runtime(classes(), 1, 7);  // no behaviour may lean on the order of components in a phase
  }
  void TearDown() override { clear_shared_state(); }

  void load(const std::string& json, const std::string& name = "asakusa") { load_json(name, json); }
  engine::entity& named(const std::string& n) {
    engine::entity* e = rt->find_by_name(n);
    EXPECT_NE(e, nullptr) << n;
    return *e;
  }
  std::string text_of(const std::string& n) {
    auto* l = named(n).label();
    return l ? l->text : "";
  }
  bool shown(const std::string& n) { return named(n).shown_self(); }
  template <class T>
  T& first() {
    T* c = rt->first<T>();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  void tap_down() {
    engine::input_events ev;
    ev.pointer_down = true;
    ev.pointer_held = true;
    rt->set_input(ev);
  }
  void tap_up() {
    engine::input_events ev;
    ev.pointer_up = true;
    rt->set_input(ev);
  }
  void hold() {
    engine::input_events ev;
    ev.pointer_held = true;
    rt->set_input(ev);
  }
  void no_input() { rt->set_input(engine::input_events{}); }
};

// A seed under which the runtime's first draw in [a, b) gives `want`.
inline std::uint64_t seed_for_first_draw(std::int32_t a, std::int32_t b, std::int32_t want) {
  for (std::uint64_t s = 1; s < 10000; ++s) {
    engine::random_source r(s);
    if (r.range(a, b) == want) return s;
  }
  return 0;
}

}  // namespace taxi_test
