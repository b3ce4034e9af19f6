// The settings screen's controller: it shows the player's settings as the
// store holds them and changes them (music and effects volumes, mute all,
// full screen, the frame-time display, the cue's Latin letter names, and the
// online ranking service's address, which the ranking service keeps).
// The host applies the first five to the sound and the window.
#pragma once

#include "platform/runtime/component.h"

namespace game {

// Buttons step a volume by 10 or flip a switch; every frame the screen shows
// what the store holds, so a reset shows the defaults at once.
class settingmanager : public engine::component {
 public:
  engine::entity_handle musicUI;  // slider of the music volume
  engine::entity_handle musicText;
  engine::entity_handle seUI;  // slider of the effects volume
  engine::entity_handle seText;
  engine::entity_handle muteText;  // label of the mute-all switch
  engine::entity_handle fullscreenText;
  engine::entity_handle frametimeText;
  engine::entity_handle letternamesText;
  engine::entity_handle onlineText;  // label of the "Online ranking" address

  void update() override;

  void musicdown();
  void musicup();
  void sedown();
  void seup();
  void muteall();
  void fullscreen();
  void frametime();
  void letternames();
  void onlineranking();  // opens the dialog to type the service's address
};

}  // namespace game
