// A little motion on the title and the menus, behind their buttons: its
// entity rises at `rise` units a second from `low` to `high` and starts again
// at `low` (the drifting letters), and bobs by `bob` units every `period`
// seconds (the taxi idling). One position a frame; presentation only.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"

namespace game {

class menudrift : public engine::component {
 public:
  float rise = 0.0f;
  float low = -1.0f;
  float high = 1.0f;
  float bob = 0.0f;
  float period = 1.0f;
  float phase = 0.0f;  // seconds into the bob at the start, so neighbours differ

  void start() override;
  void update() override;

 private:
  engine::vec2 home_;
  float risen_ = 0.0f;
  float time_ = 0.0f;
};

}  // namespace game
