/*
 * Builds both cue strings from one name: "x" gives "cue_x" and "cue x".
 */
#include "shell/cue.h"

#include "platform/runtime/game_context.h"

namespace game {

void play_cue(const engine::component& c, const std::string& name) {
  c.rt().audio().cue("cue_" + name, "cue " + name);
}

}  // namespace game
