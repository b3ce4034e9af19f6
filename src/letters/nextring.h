// Beside the next-letter cue, on the board: a ring around the tile of the
// letter the cue asks for, in the cue's colour, moving on with the cue.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

class nextring : public engine::component {
 public:
  engine::entity_handle ring;  // the ring's world entity (hidden while no tile is found)

  void update() override;
};

// A short note over the craft when it catches an item: "+1 bomb".
class catchnote : public engine::component {
 public:
  engine::entity_handle note;  // the note's world entity, shown for `seconds`
  float seconds = 0.8f;
  std::int32_t pending = 0;  // hides still to come; the last catch's hide clears it

  void on_trigger(engine::entity& other) override;
  void hide();
};

}  // namespace game
