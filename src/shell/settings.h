// The player's settings: music and effects volumes, mute all, full screen,
// the frame-time display and the cue's Latin letter names, kept in the
// progress store under keys of ours (keys.h), and the settings screen's
// controller that shows and changes them.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"
#include "platform/store/store.h"

namespace game {

struct player_settings {
  std::int32_t music = 100;    // percent, 0..100
  std::int32_t effects = 100;  // percent, 0..100
  bool mute = false;
  bool fullscreen = false;
  bool show_frame_time = false;
  bool letter_names = false;  // the shooter's cue shows the letter's Latin name
};

// A missing key reads as its default; a volume out of 0..100 (a store edited
// from outside) reads held to that range, a switch is on at 1 only.
player_settings read_settings(const engine::store& s);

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

  void update() override;

  void musicdown();
  void musicup();
  void sedown();
  void seup();
  void muteall();
  void fullscreen();
  void frametime();
  void letternames();
};

}  // namespace game
