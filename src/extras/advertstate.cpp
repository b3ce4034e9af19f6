/*
 * Turns load and show failures into a disabled button with a message, and a skipped advert into a
 * timed note. Both failure callbacks go through failed(), which schedules reload(); that asks the
 * controller to load, and the outcome returns here as on_loaded or a further failure.
 */
#include "extras/advertstate.h"

#include "extras/ads.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"

namespace game {

namespace {
constexpr const char* no_advert = "No advert available now";
}

void advertstate::start() {
  // Read before watching begins, because failed() overwrites this label and on_loaded puts the
  // text back.
  if (engine::entity* b = resolve(button))
    if (b->label() != nullptr) caption_ = b->label()->text;
  if (engine::ads_service* ads = rt().services().ads) {
    ads->watch(this);
    watching_ = true;
  }
}

void advertstate::on_remove() {
  if (watching_)
    if (engine::ads_service* ads = rt().services().ads) ads->forget(this);
  watching_ = false;
}

void advertstate::failed(const std::string& unit) {
  if (unit != rewarded_unit) return;
  unavailable = true;
  if (engine::entity* b = resolve(button)) {
    b->set_text(no_advert);
    if (engine::button* w = b->button()) w->pressable = false;
  }
  // Failures that arrive while a retry is waiting share it, rather than each queuing a reload.
  if (!retry_due_) {
    retry_due_ = true;
    invoke(&advertstate::reload, retry);
  }
}

void advertstate::on_load_failed(const std::string& unit, const std::string&, const std::string&) {
  failed(unit);
}

void advertstate::on_show_failed(const std::string& unit, const std::string&, const std::string&) {
  failed(unit);
}

void advertstate::on_loaded(const std::string& unit) {
  // Only the text is restored below; the controller's on_loaded makes the button pressable.
  if (unit != rewarded_unit || !unavailable) return;
  unavailable = false;
  if (engine::entity* b = resolve(button)) b->set_text(caption_);
}

void advertstate::on_show_complete(const std::string& unit, engine::show_completion state) {
  if (unit != rewarded_unit) return;
  const bool skipped = state == engine::show_completion::skipped;
  if (engine::entity* n = resolve(note)) {
    n->show(skipped);
    if (skipped) n->set_text("Advert skipped, so no tokens: watch one to the end to earn them");
  }
  if (skipped) {
    note_until_ = rt().now() + notetime;
    invoke(&advertstate::hidenote, notetime);
  }
}

void advertstate::hidenote() {
  // Skips at 0 s and 4 s queue calls for 6 s and 10 s; the first finds note_until_ at 10 and
  // returns. The 1e-6 absorbs rounding in the clock.
  if (rt().now() + 1e-6 < note_until_) return;  // a later skip keeps it up longer
  if (engine::entity* n = resolve(note)) n->show(false);
}

void advertstate::reload() {
  // Cleared before LoadAd, so a failure of that load can queue the next retry.
  retry_due_ = false;
  if (!unavailable) return;
  if (auto* controller = rt().first<voreladsshown>()) controller->LoadAd();
}

}  // namespace game
