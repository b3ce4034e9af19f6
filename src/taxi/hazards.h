// The passenger count and what ends or clears things on the road: the
// taxi's underside running things over, the dead zone below the road, and
// the taxi leaving once the run is over.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

struct passcou_state {
  std::int32_t count = 0;
};

class passcou : public engine::component {
 public:
  void start() override;
  void update() override;
};

class runover : public engine::component {
 public:
  void on_trigger(engine::entity& other) override;
};

class deadzone : public engine::component {
 public:
  void on_trigger(engine::entity& other) override;
};

class playerdestroy : public engine::component {
 public:
  void update() override;
};

}  // namespace game
