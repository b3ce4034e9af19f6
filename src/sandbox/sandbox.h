// Small components that only the sandbox scene uses: they exercise spawning,
// triggers, buttons, sound and repeating calls so the engine can be tried
// and tested on a scene of its own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace game {

// Spawns `obj` at its own position every `interval` s, first after `first` s,
// until `limit` copies (0: no limit).
class sandboxspawner : public engine::component {
 public:
  void start() override;
  void Spawn();

  engine::template_ref obj;
  float first = 1.0f;
  float interval = 1.0f;
  std::int32_t limit = 0;
  std::int32_t spawned = 0;
};

// Counts trigger contacts and shows the count on `label` as "Count:N".
class sandboxcounter : public engine::component {
 public:
  void on_trigger(engine::entity& other) override;
  void on_collision(engine::entity& other) override;
  void update() override;
  void reset();

  engine::entity_handle label;
  std::int32_t count = 0;       // trigger contacts
  std::int32_t collisions = 0;  // collision contacts
  std::string last;             // name of the last entity that touched it
};

struct sandboxcounter_state {
  std::int32_t total = 0;  // trigger contacts of every counter
};

// A button's target: plays the Hit effect.
class sandboxtap : public engine::component {
 public:
  void tap();

  std::int32_t taps = 0;
};

// A repeating call on the game clock: `ticks` counts its runs and `at` holds
// the game time of the last one. freeze/resume set the clock speed.
class sandboxtimer : public engine::component {
 public:
  void start() override;
  void Tick();
  void freeze();
  void resume();

  float first = 1.0f;
  float period = 1.0f;
  std::int32_t ticks = 0;
  float at = 0.0f;
};

// The sandbox classes, for engine tests.
void register_sandbox(engine::registry& r);

}  // namespace game
