#include "letters/cues.h"

#include <cstdint>
#include <string>

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"

namespace game {

namespace {

// The cues follow kananum 0..27; at 28 (between a wave's last hit and the
// next wave) or anything else they keep the last letter.
bool cue_known(int k) { return k >= 0 && k < static_cast<int>(letter_glyphs.size()); }

}  // namespace

void textwave::start() {
  uiText = owner().label() ? owner().handle() : engine::entity_handle{};
  owner().set_text("wave1");
}

void textwave::update() {
  if (shared<gamemanager_state>().waveon)
    owner().set_text("wave" +
                     std::to_string(std::int64_t{shared<gamemanager_state>().kananum2} + 1));
}

void chengetext::start() { owner().set_text(std::string(letter_glyphs[0])); }

void chengetext::update() {
  const int k = shared<gamemanager_state>().kananum;
  if (cue_known(k)) owner().set_text(std::string(letter_glyphs[static_cast<std::size_t>(k)]));
}

void chengecolor::start() { owner().set_color(cue_colors[0]); }

void chengecolor::update() {
  const int k = shared<gamemanager_state>().kananum;
  if (cue_known(k)) owner().set_color(cue_colors[static_cast<std::size_t>(k % 6)]);
}

}  // namespace game
