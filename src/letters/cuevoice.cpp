/*
 * Two components poll the shared letter count each frame and keep the last valid letter, so the 28
 * that ends a wave changes neither voice nor label.
 */
#include "letters/cuevoice.h"

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"

namespace game {

int cue_letter(std::int32_t kananum) {
  return kananum >= 0 && kananum < static_cast<std::int32_t>(letter_latin_names.size())
             ? kananum + 1
             : 0;
}

std::string voice_clip(int n) { return "voice-" + std::to_string(n); }

void cuevoice::start() {
  letter = 0;
  waiting = false;
  rested = 0.0f;
}

void cuevoice::update() {
  if (const int n = cue_letter(shared<gamemanager_state>().kananum); n != 0 && n != letter) {
    letter = n;
    waiting = true;
    rested = 0.0f;
  }
  if (!waiting) return;
  rested += delta_time();
  if (rested >= settle) say();
}

void cuevoice::repeat() {
  if (letter != 0) say();
}

void cuevoice::say() {
  // Cleared here for the repeat button's sake: pressed while the cue is still resting, it replaces
  // the pending announcement instead of adding a second.
  waiting = false;
  rt().audio().voice(voice_clip(letter), "voice " + std::to_string(letter));
}

void cuelatin::update() {
  if (const int n = cue_letter(shared<gamemanager_state>().kananum); n != 0) letter = n;
  const bool wanted = letter != 0 && rt().store().get_int(keys::letternames) == 1;
  // The letter is at least 1 whenever wanted holds, so letter - 1 stays in range.
  owner().set_text(wanted ? std::string(letter_latin_names[static_cast<std::size_t>(letter - 1)])
                          : "");
}

}  // namespace game
