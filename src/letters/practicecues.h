// The practice's cues: a chime for each letter hit in order, and a fanfare
// when the clock stops at the finish.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"
#include "shell/cue.h"

namespace game {

class practicecues : public engine::component {
 public:
  void start() override;
  void update() override;

 private:
  watched<std::int32_t> hits_;
  watched<bool> finished_;
};

}  // namespace game
