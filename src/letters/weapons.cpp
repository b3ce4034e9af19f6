#include "letters/weapons.h"

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/labels.h"
#include "shell/soundmanager.h"

namespace game {

void spownshoot::start() { time = 0.0f; }

void spownshoot::update() {
  // With the clock frozen the frame time is 0 and a cycle standing at 0 would
  // never move on: no shot leaves while the clock stands.
  const bool clock_running = rt().speed() != 0.0f;
  if (time == 0.0f && clock_running) {
    play_se(SEType::Shoot, this);
    gamemanager::timeon = true;
    spawn(obj1, owner().position(), owner().rotation());
  }
  if (gamemanager::timeon) time += delta_time();
  if (static_cast<double>(time) >= 0.3) {
    time = 0.0f;
    gamemanager::timeon = false;
  }
}

void shotmove::start() {
  rb = owner().has_body() ? owner().handle() : engine::entity_handle{};
  sr = owner().sprite() ? owner().handle() : engine::entity_handle{};
}

void shotmove::fixed_update() {
  if (rb.empty()) return;
  if (owner().visible_on_screen() || nonVisibleAct)
    owner().set_velocity({speed, -gravity});
  else
    owner().sleep();
}

void itemuse::bombshot() {
  if (gamemanager::bombOn || bombWait) return;
  if (gamemanager::bombCount < 1) return;
  --gamemanager::bombCount;
  gamemanager::bombOn = true;
  bombWait = true;
  invoke("bombWaiting", 1.0f);
}

void itemuse::bombWaiting() { bombWait = false; }

void bombnum::start() { uiText = owner().label() ? owner().handle() : engine::entity_handle{}; }

void bombnum::update() {
  if (engine::entity* e = resolve(uiText)) e->set_text(label_text("", gamemanager::bombCount));
}

void bombused::update() {
  if (!gamemanager::bombOn) return;
  play_se(SEType::Hit, this);
  // Would finish the wave a little after the bomb, but the entity goes now
  // and takes its pending call with it.
  if (owner().name() == "t (28)") invoke("reset", 0.9f);
  owner().remove();
}

void bombused::reset() { gamemanager::kananum = wave_letters; }

void lifetime::start() { owner().remove(seconds); }

}  // namespace game
