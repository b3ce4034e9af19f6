// Rewarded adverts: the advert controller initializes the advertising
// service, loads one unit, enables its show button once the unit has loaded,
// and raises the grant flag when an advert was watched to the end.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/game_context.h"
#include "shell/playtokenad.h"

namespace game {

inline constexpr const char* rewarded_unit = "Rewarded_Android";

class voreladsshown : public engine::component, public engine::ads_listener {
 public:
  // Grants stop above this count, so adverts lift tokens to 1003 at most.
  static constexpr std::int32_t grant_limit = 998;

  engine::entity_handle _showAdButton;
  // The registration value with the advertising service; set per build in
  // the scene, never in code.
  std::string _myGameIdAndroid = "android-game-id";
  std::string _androidAdUnitId = rewarded_unit;
  std::string _adUnitId;
  bool _testMode = false;
  std::int32_t playtoken = 0;  // count read at the last completed advert

  void awake() override;
  void start() override;
  void on_remove() override;

  void InitializeAds();
  void LoadAd();
  void ShowAd();

  void on_initialized() override;
  void on_init_failed(const std::string& code, const std::string& message) override;
  void on_loaded(const std::string& unit) override;
  void on_load_failed(const std::string& unit, const std::string& code,
                      const std::string& message) override;
  void on_show_start(const std::string& unit) override;
  void on_show_click(const std::string& unit) override;
  void on_show_complete(const std::string& unit, engine::show_completion state) override;
  void on_show_failed(const std::string& unit, const std::string& code,
                      const std::string& message) override;

 private:
  engine::ads_service* ads() const;
  bool listening_ = false;  // the service may hold this as its listener
};

// Shows the rewarded unit from a button, without listening: never grants.
class adcall : public engine::component {
 public:
  void callad();
};

// Initializes the advertising service with an identifier of its own.
class adset : public engine::component {
 public:
  std::string gameId = "game-id";
  void start() override;
};

}  // namespace game
