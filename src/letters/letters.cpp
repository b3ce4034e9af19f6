#include "letters/letters.h"

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/soundmanager.h"

namespace game::letter_steps {

// Hit step: only a craft shot ("backseat") at the next letter counts. The
// shot itself goes on (one shot may take two letters in a row).
void take_shot(engine::component& c, int n, engine::entity& other, const engine::template_ref& obj2,
               const engine::template_ref* item, std::int32_t* draw) {
  if (other.tag() != "backseat") return;
  if (c.shared<gamemanager_state>().kananum != n - 1) return;
  c.shared<gamemanager_state>().kananum = n;
  play_se(SEType::Hit, c);
  if (n == last_letter) play_se(SEType::LevelClear, c);
  engine::entity& self = c.owner();
  const engine::vec2 at = self.position();
  const float turn = self.rotation();
  c.spawn(obj2, at, turn);
  if (item && draw) {
    *draw = c.rt().random().range(1, 5);
    if (*draw == 3) c.spawn(*item, at, turn);
  }
  self.remove();
}

// Fire step, from the repeating call: odds 1 in 49, the last letter 1 in 99.
void fire(engine::component& c, int n, const engine::template_ref& shot, std::int32_t& draw) {
  draw = c.rt().random().range(1, n == last_letter ? 100 : 50);
  if (draw == 3) c.spawn(shot, c.owner().position(), c.owner().rotation());
}

// Bomb step, every frame: while a bomb is set off the letter goes. The last
// letter ends the wave and lowers the bomb, so letters whose step comes after
// its own in that frame stay.
void bomb(engine::component& c, int n, const engine::template_ref& obj2) {
  if (!c.shared<gamemanager_state>().bombOn) return;
  engine::entity& self = c.owner();
  play_se(SEType::Hit, c);
  c.spawn(obj2, self.position(), self.rotation());
  if (n < last_letter) {
    if (self.name() == "t (28)") c.shared<gamemanager_state>().kananum = last_letter;
  } else {
    if (self.name() == "t (28)(Clone)") {
      c.shared<gamemanager_state>().kananum = last_letter;
      play_se(SEType::LevelClear, c);
    }
    c.shared<gamemanager_state>().bombOn = false;
  }
  self.remove();
}

}  // namespace game::letter_steps
