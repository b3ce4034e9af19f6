#include "extras/review.h"

#include <limits>
#include <string>

#include "shell/keys.h"

namespace game {

namespace {

// Request the review flow, then launch it with the information the request
// returned. An error in either step is logged by name and ends the routine.
class review_routine : public engine::routine {
 public:
  review_routine(engine::game_context& rt, engine::review_service& service)
      : rt_(rt), service_(service) {}

  std::shared_ptr<engine::async_op> resume() override {
    switch (step_) {
      case 0:
        service_.create_manager();
        request_ = service_.request_flow();
        step_ = request_ ? 1 : 3;
        return request_;
      case 1:
        if (!request_->error.empty()) {
          rt_.log(request_->error);
          step_ = 3;
          return nullptr;
        }
        launch_ = service_.launch_flow(request_->info);
        step_ = launch_ ? 2 : 3;
        return launch_;
      case 2:
        if (!launch_->error.empty()) rt_.log(launch_->error);
        step_ = 3;
        return nullptr;
      default:
        return nullptr;
    }
  }

 private:
  engine::game_context& rt_;
  engine::review_service& service_;
  int step_ = 0;  // 0 start, 1 waiting for the request, 2 waiting for the launch, 3 finished
  std::shared_ptr<engine::async_op> request_;
  std::shared_ptr<engine::async_op> launch_;
};

}  // namespace

void StoreReviewManager::on_enable() {
  engine::store& s = rt().store();
  std::int32_t n = s.get_int(keys::TimesLanched, 0);
  // Saturates at the top: a count stored there stays there rather than wrapping.
  launchCount = n < std::numeric_limits<std::int32_t>::max() ? n + 1 : n;
  s.set_int(keys::TimesLanched, launchCount);
  rt().log("launchCount" + std::to_string(launchCount));
  if (launchCount == 1) return;
  auto routine = RequestReviewAndroid();
  if (!routine) return;
  rt().start_routine(*this, std::move(routine));
  rt().log("ReviewRequestSent");
}

std::unique_ptr<engine::routine> StoreReviewManager::RequestReviewAndroid() {
  engine::review_service* service = rt().services().review;
  if (service == nullptr) return nullptr;
  return std::make_unique<review_routine>(rt(), *service);
}

}  // namespace game
