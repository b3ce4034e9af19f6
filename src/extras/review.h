// The review prompt: counts launches in the store and, on every launch but
// the first, asks the app store's review service to offer its rating dialog.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"

namespace game {

class StoreReviewManager : public engine::component {
 public:
  std::int32_t launchCount = 0;  // count after this enabling

  void on_enable() override;
  // The routine that requests the review flow and then launches it; null
  // when there is no review service.
  std::unique_ptr<engine::routine> RequestReviewAndroid();
};

}  // namespace game
