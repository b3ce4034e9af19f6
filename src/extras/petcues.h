// The pet scene's cues: a portion fed (the food count goes down) and a
// catch (the pet grows, or moves on a stage).
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"
#include "shell/cue.h"

namespace game {

class petcues : public engine::component {
 public:
  void start() override;
  void update() override;

 private:
  watched<std::int32_t> food_;
  watched<std::int32_t> growth_;
  watched<std::int32_t> stage_;
};

}  // namespace game
