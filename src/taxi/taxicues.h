// The taxi stages' cues, read from what the run's components show: a jump,
// a boarding, a fare earned or a fine paid, a drop of the driver's mentality,
// the pause panel and the result panel coming up.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"
#include "shell/cue.h"

namespace game {

class taxicues : public engine::component {
 public:
  void start() override;
  void update() override;

 private:
  std::int32_t jumps() const;
  float mentality() const;
  watched<std::int32_t> jumps_;
  watched<std::int32_t> boarded_;
  watched<float> earnings_;
  watched<float> mentality_;
  watched<bool> paused_;
  watched<bool> result_;
};

}  // namespace game
