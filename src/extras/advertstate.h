// Beside the advert controller: when the service says an advert failed to
// load or to show, the advert button says "No advert available now" and is
// not pressable, and the controller is asked to load again a little later,
// until an advert has loaded (then the button reads as the scene gave it).
// An advert the player skipped gives nothing, and `note` says that it was
// because of the skip, for `notetime` seconds.
// It only hears the service, as a watcher; the controller's own rules stay.
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/game_context.h"

namespace game {

class advertstate : public engine::component, public engine::ads_listener {
 public:
  engine::entity_handle button;  // the advert button
  float retry = 20.0f;           // seconds of game time before loading again
  bool unavailable = false;      // the button says so
  engine::entity_handle note;    // a panel with a label: why a skipped advert gave nothing
  float notetime = 6.0f;

  void start() override;
  void on_remove() override;
  void reload();    // the delayed retry
  void hidenote();  // the delayed end of the note

  void on_initialized() override {}
  void on_init_failed(const std::string&, const std::string&) override {}
  void on_loaded(const std::string& unit) override;
  void on_load_failed(const std::string& unit, const std::string&, const std::string&) override;
  void on_show_start(const std::string&) override {}
  void on_show_click(const std::string&) override {}
  void on_show_complete(const std::string& unit, engine::show_completion state) override;
  void on_show_failed(const std::string& unit, const std::string&, const std::string&) override;

 private:
  void failed(const std::string& unit);
  std::string caption_;  // the button's own text
  bool watching_ = false;
  bool retry_due_ = false;
  double note_until_ = 0;
};

}  // namespace game
