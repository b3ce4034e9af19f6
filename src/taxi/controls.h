// Controls around a halted taxi run and the progress screens: the pause panel
// that follows the halted mentality, the free continue, the paid refill, and
// the reset dialog that wipes all saved progress.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

// In a scene whose mentality counter is an `oldtaximen` the panel never shows:
// `mencou.pouse` there is left over from another scene.
class pouseui : public engine::component {
 public:
  engine::entity_handle pouseUI;
  void start() override;
  void update() override;

 private:
  bool old_counter_ = false;  // the scene's counter is an oldtaximen
};

class unpouse : public engine::component {
 public:
  engine::entity_handle contiUI;
  void unpou();
};

class mentalup : public engine::component {
 public:
  std::int32_t playtoken = 0;  // count read at the last press
  void menup();
};

// The reset dialog replaces the panel `rankUI` on screen while it is open.
class reset_dialog : public engine::component {
 public:
  engine::entity_handle resetUI;
  engine::entity_handle rankUI;

 protected:
  void open(bool on);
};

class resetuibutton : public reset_dialog {
 public:
  void resetbutton();
};

class resetaccept : public reset_dialog {
 public:
  void resetbutton();
};

class resetcancel : public reset_dialog {
 public:
  void resetcancelbutton();
};

}  // namespace game
