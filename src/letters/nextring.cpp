/*
 * The ring is placed afresh each frame from the shared letter count, while the catch note runs on
 * timers, one per catch.
 */
#include "letters/nextring.h"

#include <string>

#include "letters/cues.h"
#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/ui.h"

namespace game {

void nextring::update() {
  engine::entity* r = resolve(ring);
  if (r == nullptr) return;
  const std::int32_t k = shared<gamemanager_state>().kananum;
  engine::entity* tile = nullptr;
  // The cue shows letter kananum + 1 while kananum is 0 to 27; so does the ring.
  if (k >= 0 && k < static_cast<std::int32_t>(letter_glyphs.size()))
    if (engine::component* letter = rt().first_component("a" + std::to_string(k + 1)))
      tile = &letter->owner();
  // Comes before the return so that a missing tile also hides the ring.
  r->show(tile != nullptr);
  if (tile == nullptr) return;
  r->set_position(tile->position());
  r->set_color(cue_colors[static_cast<std::size_t>(k % 6)]);
}

void catchnote::on_trigger(engine::entity& other) {
  if (other.tag() != "Item") return;
  show_entity(*this, note, true);
  ++pending;
  invoke(&catchnote::hide, seconds);
}

// With 0.8 s, catches at 0 s and 0.5 s leave pending at 1 after the first hide, so the note stays
// until 1.3 s.
void catchnote::hide() {
  if (--pending <= 0) {
    pending = 0;
    show_entity(*this, note, false);
  }
}

}  // namespace game
