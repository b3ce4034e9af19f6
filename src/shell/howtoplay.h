// A one-screen "how to play" for a mode: shown when the mode's scene starts
// until the player has closed it once (remembered in the store under `key`,
// a key of ours), and again from a "?" button. While it is up the game clock
// stands still, and the keys' focus is on its "Got it".
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace game {

class howtoplay : public engine::component {
 public:
  std::string key;              // e.g. "howto.shooter": 1 once the player has read it
  engine::entity_handle panel;  // the how-to-play panel
  engine::entity_handle gotIt;  // its "Got it" button, focused when it shows

  void start() override;
  void update() override;
  void on_remove() override;
  void open();   // the "?" button
  void close();  // the panel's "Got it" button

 private:
  void show(bool on);
};

}  // namespace game
