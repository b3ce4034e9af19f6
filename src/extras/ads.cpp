/*
 * Carries a rewarded advert from initialization to the grant. start() initializes the service and
 * requests a first load; on_loaded gives the button its ShowAd handler, and on_show_complete
 * raises the shared playtokenad flag and loads the next advert. InitializeAds, LoadAd and ShowAd
 * set listening_ before passing this to the service, and on_remove relies on it to withdraw the
 * listener.
 */
#include "extras/ads.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "shell/keys.h"

namespace game {

engine::ads_service* voreladsshown::ads() const { return rt().services().ads; }

// _adUnitId is empty until this copy, so it has to come before the LoadAd that start() leads to.
void voreladsshown::awake() { _adUnitId = _androidAdUnitId; }

void voreladsshown::start() {
  InitializeAds();
  shared<voreladsshown_state>().playtokenad =
      false;  // a grant not yet taken by a token display is lost here
}

void voreladsshown::on_remove() {
  if (engine::entity* b = resolve(_showAdButton)) rt().set_button_handler(*b, *this, "");
  // The service was given a plain pointer to this component; without forget it could call back
  // after the removal.
  if (listening_)
    if (auto* a = ads()) a->forget(this);
  listening_ = false;
}

void voreladsshown::InitializeAds() {
  auto* a = ads();
  if (a == nullptr) return;
  // Set before the call, so on_remove withdraws the listener even when initialization later fails.
  listening_ = true;
  a->initialize(_myGameIdAndroid, _testMode, this);
  LoadAd();
}

void voreladsshown::LoadAd() {
  auto* a = ads();
  if (a == nullptr) return;
  rt().log("Loading Ad: " + _adUnitId);
  listening_ = true;
  a->load(_adUnitId, this);
}

void voreladsshown::ShowAd() {
  auto* a = ads();
  if (a == nullptr) return;
  listening_ = true;
  a->show(_adUnitId, this);
}

void voreladsshown::on_initialized() { rt().log("Advertising service initialization complete."); }

void voreladsshown::on_init_failed(const std::string& code, const std::string& message) {
  rt().log("Advertising service initialization failed: " + code + " - " + message);
}

void voreladsshown::on_loaded(const std::string& unit) {
  rt().log("Ad Loaded: " + unit);
  // A load of another unit is logged but must not enable this button.
  if (unit != _adUnitId) return;
  engine::entity* b = resolve(_showAdButton);
  if (b == nullptr) return;
  // Replacing the handler keeps one, however often the unit loads.
  rt().set_button_handler(*b, *this, &voreladsshown::ShowAd);
  // Comes after the handler is set, so a press finds ShowAd in place.
  if (engine::button* w = b->button()) w->pressable = true;
}

void voreladsshown::on_load_failed(const std::string& unit, const std::string& code,
                                   const std::string& message) {
  rt().log("Error loading Ad Unit " + unit + ": " + code + " - " + message);
}

void voreladsshown::on_show_start(const std::string&) {}
void voreladsshown::on_show_click(const std::string&) {}

void voreladsshown::on_show_complete(const std::string& unit, engine::show_completion state) {
  // A skipped advert or another unit's returns here, before the flag is touched.
  if (unit != _adUnitId || state != engine::show_completion::completed) return;
  playtoken = rt().store().get_int(keys::playtoken);
  // A stored count of 998 still raises the flag and 999 does not; the count itself is not changed
  // here.
  if (playtoken <= grant_limit) shared<voreladsshown_state>().playtokenad = true;
  rt().log("広告の表示成功");
  // The next advert is prepared while the grant is made.
  if (auto* a = ads()) a->load(_adUnitId, this);
}

void voreladsshown::on_show_failed(const std::string& unit, const std::string& code,
                                   const std::string& message) {
  rt().log("Error showing Ad Unit " + unit + ": " + code + " - " + message);
}

void adcall::callad() {
  if (auto* a = rt().services().ads) a->show(rewarded_unit);
}

void adset::start() {
  if (auto* a = rt().services().ads) a->initialize(gameId);
}

}  // namespace game
