// The runtime: the rooms composed, the log, the game clock and the frame.
#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/runtime_impl.h"

namespace engine {

namespace {

// Float error allowed when a step falls due (delays come as floats).
constexpr double clock_slack = 1e-6;
constexpr std::size_t kept_log_lines = 2000;

// Real frame time, clamped, times the clock speed: the game time of a frame.
double game_time_of(double real_dt, float speed) {
  double dt =
      real_dt > 0.0 ? std::min(real_dt, static_cast<double>(max_frame_time)) : 0.0;  // NaN too
  double game_dt = dt * std::max(0.0f, speed);
  return std::isfinite(game_dt) ? game_dt
                                : 0.0;  // an endless speed would never finish its fixed steps
}

}  // namespace

runtime::runtime(const registry& classes, runtime_options options)
    : impl_(std::make_unique<impl>(classes, options.assets_dir)),
      classes_(classes),
      class_values_(classes.make_store()),
      options_(std::move(options)),
      store_(make_memory_store()),
      random_(options_.seed) {}

runtime::~runtime() {
  // Components of the scene see on_remove; kept entities go too at the end.
  for (int guard = 0; guard < 64 && !impl_->entities.order.empty(); ++guard) {
    std::vector<entity_handle> roots;
    for (entity* e : impl_->entities.order)
      if (e->parent_.empty()) roots.push_back(e->handle_);
    for (entity_handle h : roots)
      if (entity* e = find(h)) impl::destroy_tree(*this, *e);
  }
}

void runtime::log(const std::string& line) {
  if (log_sink_) log_sink_(line);
  auto& lines = impl_->log_lines;
  lines.push_back(line);
  if (lines.size() > kept_log_lines)
    lines.erase(lines.begin(),
                lines.begin() + static_cast<std::ptrdiff_t>(lines.size() - kept_log_lines));
}

std::vector<std::string> runtime::take_log() {
  std::vector<std::string> out;
  out.swap(impl_->log_lines);
  return out;
}

void runtime::load_scene(const std::string& name) { impl_->scenes.ask_load(name); }

void runtime::set_store(std::unique_ptr<engine::store> s) {
  if (s) store_ = std::move(s);
}

void runtime::set_shuffle(std::optional<std::uint64_t> seed) {
  if (seed)
    impl_->schedule.shuffle.emplace(*seed);
  else
    impl_->schedule.shuffle.reset();
}

// The frame in the design guide's order of steps. Removals asked for by a
// step take effect after it; a scene load asked for in the frame replaces the
// scene at its end.
void runtime::frame(double real_dt) {
  impl& m = *impl_;
  const double game_dt = game_time_of(real_dt, speed());
  m.inputs.add_real_time(real_dt);
  ++m.phase_depth;
  m.inputs.apply(*this);  // 1. input
  impl::flush_removals(*this);
  now_ += game_dt;
  frame_delta_ = static_cast<float>(game_dt);
  m.accumulator += game_dt;  // 2. fixed steps
  while (m.accumulator + clock_slack >= fixed_step) {
    m.accumulator -= fixed_step;
    m.schedule.run_fixed_updates(*this);
    m.physics.step(*this);
    impl::flush_removals(*this);
  }
  if (m.accumulator < 0.0) m.accumulator = 0.0;
  m.schedule.run_calls(*this);  // 3. delayed and repeating calls
  impl::flush_removals(*this);
  m.schedule.run_starts(*this);  // 4. starts
  impl::flush_removals(*this);
  m.schedule.run_updates(*this);  // 5. per-frame steps
  impl::flush_removals(*this);
  m.schedule.run_routines(*this);  // 6. routines
  impl::flush_removals(*this);     // 7. removals, then a pending scene load
  --m.phase_depth;
  impl::load_pending(*this);
  store_->commit();  // 8. the store writes this frame's changes
  ++frames_;
}

}  // namespace engine
