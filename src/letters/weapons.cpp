#include "letters/weapons.h"

#include "letters/gamemanager.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/labels.h"
#include "shell/soundmanager.h"

namespace game {

void spownshoot::start() { shared<spownshoot_state>().time = 0.0f; }

void spownshoot::update() {
  auto& time = shared<spownshoot_state>().time;
  // With the clock frozen the frame time is 0 and a cycle standing at 0 would
  // never move on: no shot leaves while the clock stands.
  const bool clock_running = rt().speed() != 0.0f;
  if (time == 0.0f && clock_running) {
    play_se(SEType::Shoot, *this);
    shared<gamemanager_state>().timeon = true;
    spawn(obj1, owner().position(), owner().rotation());
  }
  if (shared<gamemanager_state>().timeon) time += delta_time();
  if (static_cast<double>(time) >= 0.3) {
    time = 0.0f;
    shared<gamemanager_state>().timeon = false;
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
  if (shared<gamemanager_state>().bombOn || bombWait) return;
  if (shared<gamemanager_state>().bombCount < 1) return;
  --shared<gamemanager_state>().bombCount;
  shared<gamemanager_state>().bombOn = true;
  bombWait = true;
  invoke(&itemuse::bombWaiting, 1.0f);
}

void itemuse::bombWaiting() { bombWait = false; }

void bombnum::start() { uiText = owner().label() ? owner().handle() : engine::entity_handle{}; }

void bombnum::update() {
  if (engine::entity* e = resolve(uiText))
    e->set_text(label_text("", shared<gamemanager_state>().bombCount));
}

void bombused::update() {
  if (!shared<gamemanager_state>().bombOn) return;
  play_se(SEType::Hit, *this);
  // Would finish the wave a little after the bomb, but the entity goes now
  // and takes its pending call with it.
  if (owner().name() == "t (28)") invoke(&bombused::reset, 0.9f);
  owner().remove();
}

void bombused::reset() { shared<gamemanager_state>().kananum = wave_letters; }

void lifetime::start() { owner().remove(seconds); }

}  // namespace game
