/*
 * Builds the advert, rating and ranking services from one set of options and passes the per-frame
 * calls on to each.
 */
#include "platform/services/local_services.h"

namespace engine {

namespace {
template <class T>
T simulated(T o, bool on) {
  o.simulate = on;
  return o;
}
review_options review_of(const local_services_options& o) {
  review_options r = simulated(o.review, o.simulate);
  // A memory path already set wins; otherwise a data_dir of "save" gives "save/review.txt".
  if (r.memory_path.empty() && !o.data_dir.empty()) r.memory_path = o.data_dir + "/review.txt";
  return r;
}
}  // namespace

// Members are built in declaration order, ads first, so `log` may be moved only into ranking, the
// last.
local_services::local_services(const local_services_options& options,
                               std::function<void(const std::string&)> log)
    : ads(simulated(options.ads, options.simulate), log),
      review(review_of(options)),
      ranking(options.data_dir, std::move(log), options.simulate, options.board_when_used) {}

void local_services::deliver() {
  ads.deliver();
  review.deliver();
}

void local_services::tick(double real_seconds) {
  ads.tick(real_seconds);
  review.tick(real_seconds);
  ranking.tick(real_seconds);
}

service_overlay* local_services::active_overlay() {
  // The advert covers everything, then the rating dialog, then the board.
  if (ads.active()) return &ads;
  if (review.active()) return &review;
  if (ranking.active()) return &ranking;
  return nullptr;
}

void local_services::draw(frame_view& view) const {
  // Back to front, the reverse of active_overlay(): what takes the pointer is painted last.
  ranking.draw(view);
  review.draw(view);
  ads.draw(view);
}

}  // namespace engine
