/*
 * Plays cues from frame-to-frame changes in the stored food, growth and stage; start() takes the
 * baselines, so values already stored make no sound.
 */
#include "extras/petcues.h"

#include "platform/runtime/game_context.h"
#include "shell/keys.h"

namespace game {

namespace {
std::int32_t guarded(const engine::store& s, const char* key) {
  return s.has(key) ? s.get_int(key) : 0;
}
}  // namespace

void petcues::start() {
  const engine::store& s = rt().store();
  food_.reset(s.get_int(keys::petfood));
  growth_.reset(guarded(s, keys::growth));
  stage_.reset(guarded(s, keys::pet));
}

void petcues::update() {
  const engine::store& s = rt().store();
  if (food_.step(s.get_int(keys::petfood)) < 0) play_cue(*this, "feed");
  const bool grew = growth_.step(guarded(s, keys::growth)) > 0;
  // Evolving can reset growth to 0, so the stage is watched separately.
  const bool evolved = stage_.step(guarded(s, keys::pet)) > 0;
  if (grew || evolved) play_cue(*this, "catch");
}

}  // namespace game
