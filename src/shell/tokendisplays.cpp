/*
 * Shows the token count each frame and pays out watched adverts. Each update() reads the count and
 * passes it to show_and_grant(), which lowers the shared advert flag, so one advert is paid once,
 * by whichever display updates first.
 */
#include "shell/tokendisplays.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/labels.h"
#include "shell/playtokenad.h"
#include "shell/soundmanager.h"
#include "shell/tokens.h"
#include "shell/ui.h"

namespace game {

void token_display::show_and_grant(std::int32_t count, std::int32_t grant) {
  playtoken = count;
  set_label(*this, token, label_text("Token:", count));
  auto& flag = shared<voreladsshown_state>().playtokenad;
  if (flag) {
    engine::store& s = rt().store();
    // The label was set before this, so a grant shows from the next frame's read.
    playtoken = add_tokens(s.get_int(keys::playtoken), grant);
    s.set_int(keys::playtoken, playtoken);
  }
  flag = false;
}

void datamanager::start() {
  rt().set_speed(1.0f);
  play_bgm(BGMType::Title, *this);
}

void datamanager::update() {
  engine::store& s = rt().store();
  std::int32_t count = s.has(keys::playtoken) ? s.get_int(keys::playtoken) : 0;
  show_and_grant(count, 3);
}

void tokenmanager::update() {
  engine::store& s = rt().store();
  std::int32_t count = first_tokens;
  if (s.has(keys::playtoken)) {
    count = s.get_int(keys::playtoken);
  } else {
    // Stored before the grant below, so an advert in this same frame makes 10 into 15.
    s.set_int(keys::playtoken, first_tokens);
  }
  show_and_grant(count, 5);
}

}  // namespace game
