// The craft's weapons: the auto-fire cycle, shot motion, the bomb button and
// its count label, entities that vanish under a bomb, and a plain lifetime
// for short-lived copies.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

// Fires a copy of obj1 from its entity every 0.3 s of game time. The cycle is
// class-wide: every spownshoot shares it.
struct spownshoot_state {
  float time = 0.0f;  // seconds since the last shot; 0: a shot is due
};

class spownshoot : public engine::component {
 public:
  engine::template_ref obj1;

  void start() override;
  void update() override;
};

// Moves its body at (speed, -gravity) while on screen (or always, with
// nonVisibleAct); off screen it puts the body to sleep where it is.
class shotmove : public engine::component {
 public:
  float speed = 50.0f;
  float gravity = 0.0f;
  bool nonVisibleAct = false;
  engine::entity_handle rb;  // own entity when it has a body
  engine::entity_handle sr;  // own entity when it has a sprite

  void start() override;
  void fixed_update() override;
};

// Firing needs no button; kept so a scene may name it.
class shotbutton : public engine::component {};

// The bomb button: spends a bomb, then refuses presses for 1 s.
class itemuse : public engine::component {
 public:
  bool bombWait = false;

  void bombshot();
  void bombWaiting();
};

// Shows the bombs in stock on its own label.
class bombnum : public engine::component {
 public:
  engine::entity_handle uiText;  // own label, looked up at start

  void start() override;
  void update() override;
};

// On entities that vanish under a bomb (items, enemy shots).
class bombused : public engine::component {
 public:
  void update() override;
  void reset();
};

// Removes its entity `seconds` of game time after it starts.
class lifetime : public engine::component {
 public:
  float seconds = 5.0f;
  void start() override;
};

}  // namespace game
