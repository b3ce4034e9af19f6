// A small taxi stage for unit tests: the shell and taxi classes, a runtime
// over an in-memory store, and helpers to load JSON text and run frames.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "letters/register_letters.h"
#include "shell/register_shell.h"
#include "shell/resultbutton.h"
#include "taxi/fares.h"
#include "taxi/hazards.h"
#include "taxi/mencou.h"
#include "taxi/register.h"
#include "taxi/rideon.h"
#include "taxi/touch.h"

namespace taxi_test {

inline const engine::registry& classes() {
  return game_test::classes_of<&game::register_shell, &game::register_letters,
                               &game::register_taxi>();
}

class stage : public game_test::runtime_test {
 protected:
  const engine::registry& classes() const override { return taxi_test::classes(); }
  void SetUp() override {
    runtime_test::SetUp();
    make_runtime(1, 7);  // no behaviour may lean on the order of components in a phase
  }

  void load(const std::string& json, const std::string& name = "asakusa") { load_json(name, json); }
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
