/*
 * Shows the player's settings and writes the changes made by button. Every frame update() reads
 * the store afresh and sets the sliders and labels from it, while the button methods for volumes
 * and switches touch only the store, so a press reaches the screen through the next update(). The
 * online address goes through the ranking service in both directions instead.
 */
#include "shell/settings.h"

#include <algorithm>
#include <string>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"
#include "shell/ui.h"

namespace game {

namespace {

constexpr std::int32_t volume_step = 10;

// Only a change is written, so a key appears once the player has set it.
void step_volume(engine::store& s, const char* key, std::int32_t by) {
  // The step starts from the value read_volume reports, not from the slider, so moving the slider
  // on screen changes nothing in the store.
  const std::int32_t now = engine::read_volume(s, key);
  // Held to 0..100: from 95 a step up gives 100, and a further one leaves next equal to now, so
  // nothing is written.
  const std::int32_t next = std::clamp(now + by, 0, 100);
  if (next != now) s.set_int(key, next);
}

// Stores the opposite of what read_switch reports, as 0 or 1; unlike a volume step, each press
// writes.
void flip(engine::store& s, const char* key) {
  s.set_int(key, engine::read_switch(s, key) ? 0 : 1);
}

void show_volume(const engine::component& c, engine::entity_handle slider,
                 engine::entity_handle text, std::int32_t percent) {
  // A missing entity or one without a slider skips only the slider; the percent text is still set.
  if (engine::entity* e = c.resolve(slider))
    if (engine::slider* sl = e->slider()) sl->value = static_cast<float>(percent);
  set_label(c, text, std::to_string(percent) + "%");
}

void show_switch(const engine::component& c, engine::entity_handle text, const char* caption,
                 bool value) {
  set_label(c, text, std::string(caption) + (value ? ": on" : ": off"));
}

}  // namespace

void settingmanager::update() {
  const engine::store& s = rt().store();
  const engine::player_settings p = engine::read_player_settings(s);
  show_volume(*this, musicUI, musicText, p.music);
  show_volume(*this, seUI, seText, p.effects);
  show_switch(*this, muteText, "Mute all", p.mute);
  show_switch(*this, fullscreenText, "Full screen", p.fullscreen);
  show_switch(*this, frametimeText, "Show frame time", p.show_frame_time);
  show_switch(*this, letternamesText, "Latin letter names",
              engine::read_switch(s, keys::letternames));
  // Without a ranking service the address is empty, so the label reads "off", just as it does for
  // an empty address.
  const engine::ranking_service* ranking = rt().services().ranking;
  const std::string address = ranking ? ranking->online_address() : "";
  set_label(*this, onlineText,
            "Online ranking: " + (address.empty() ? std::string("off") : address));
}

void settingmanager::musicdown() { step_volume(rt().store(), keys::musicvolume, -volume_step); }
void settingmanager::musicup() { step_volume(rt().store(), keys::musicvolume, volume_step); }
void settingmanager::sedown() { step_volume(rt().store(), keys::sevolume, -volume_step); }
void settingmanager::seup() { step_volume(rt().store(), keys::sevolume, volume_step); }
void settingmanager::muteall() { flip(rt().store(), keys::muteall); }
void settingmanager::fullscreen() { flip(rt().store(), keys::fullscreen); }
void settingmanager::frametime() { flip(rt().store(), keys::showframetime); }
void settingmanager::letternames() { flip(rt().store(), keys::letternames); }
void settingmanager::onlineranking() {
  if (engine::ranking_service* ranking = rt().services().ranking) ranking->change_online_address();
}

}  // namespace game
