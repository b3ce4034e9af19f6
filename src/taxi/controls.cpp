/*
 * Shows and hides the pause and reset panels and refills the shared mentality counter, free of
 * charge or for a token.
 */
#include "taxi/controls.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/tokens.h"
#include "shell/ui.h"
#include "taxi/mencou.h"

namespace game {

namespace {
constexpr float refilled_mentality = 3.0f;
}

// Looked up once, so the counter must be in the scene before this start() runs.
void pouseui::start() { old_counter_ = rt().first<oldtaximen>() != nullptr; }

void pouseui::update() {
  show_entity(*this, pouseUI, shared<mencou_state>().pouse && !old_counter_);
}

void unpouse::unpou() {
  shared<mencou_state>().mencount = refilled_mentality;
  show_entity(*this, contiUI, false);
}

void mentalup::menup() {
  if (!spend_token(rt().store(), playtoken)) return;
  shared<mencou_state>().mencount = refilled_mentality;
}

void reset_dialog::open(bool on) {
  show_entity(*this, resetUI, on);
  show_entity(*this, rankUI, !on);
}

void resetuibutton::resetbutton() { open(true); }

void resetaccept::resetbutton() {
  // Empties the whole store: volumes, switches and the token count go too.
  rt().store().delete_all();
  open(false);
}

void resetcancel::resetcancelbutton() { open(false); }

}  // namespace game
