// Controls around a halted taxi run and the progress screens: the pause panel
// that follows the halted mentality, the free continue, the paid refill, and
// the reset dialog that wipes all saved progress.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"

namespace game {

class pouseui : public engine::component {
 public:
  engine::entity_handle pouseUI;
  void update() override;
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
