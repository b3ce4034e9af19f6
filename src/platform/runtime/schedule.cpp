// The schedule: delayed and repeating calls, routines, starts and the lists
// of components each phase steps.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/base/uniform_draw.h"
#include "platform/runtime/runtime_impl.h"

namespace engine {

namespace {

// Float error allowed when a call falls due (delays come as floats).
constexpr double clock_slack = 1e-6;

}  // namespace

void runtime::impl::schedule_room::queue_call(runtime& rt, const char* who, component& c,
                                              const std::string& op, float first,
                                              std::optional<float> period) {
  const op_info* found = c.info().op(op);
  if (!found) {
    rt.log(std::string(who) + ": class " + c.class_name() + " has no operation \"" + op + "\"");
    return;
  }
  call k;
  k.owner = c.owner().handle_;
  k.target = &c;
  k.op = found;
  k.due = rt.now_ + std::max(0.0f, first);
  if (period) {
    // A period of 0 would fall due forever within one frame.
    k.period = std::max(static_cast<double>(*period), 1e-3);
    k.repeating = true;
  }
  k.seq = next_seq_++;
  push(k);
}

void runtime::impl::schedule_room::queue_removal(entity_handle owner, double due) {
  call c;
  c.owner = owner;
  c.due = due;
  c.removal = true;
  c.seq = next_seq_++;
  push(c);
}

void runtime::impl::schedule_room::push(const call& c) {
  calls_.push_back(c);
  std::push_heap(calls_.begin(), calls_.end(), later_first);
}

void runtime::impl::schedule_room::add_routine(entity_handle owner, std::unique_ptr<routine> r,
                                               std::shared_ptr<async_op> wait) {
  routines_.push_back({owner, std::move(r), std::move(wait)});
}

void runtime::impl::schedule_room::forget_gone(const runtime& rt) {
  // A gone entity's calls are skipped when they fall due; sweeping them out
  // only once removals could have left many keeps each removal O(1) on the
  // calls while they stay bounded.
  if (++removals_since_sweep_ > 64 && removals_since_sweep_ > calls_.size() / 2) {
    std::erase_if(calls_, [&](const call& c) { return !rt.find(c.owner); });
    std::make_heap(calls_.begin(), calls_.end(), later_first);
    removals_since_sweep_ = 0;
  }
  std::erase_if(routines_, [&](const running& r) { return !rt.find(r.owner); });
}

void runtime::invoke(component& c, const std::string& op, float delay) {
  impl_->schedule.queue_call(*this, "invoke", c, op, delay, std::nullopt);
}

void runtime::invoke_repeating(component& c, const std::string& op, float first, float period) {
  impl_->schedule.queue_call(*this, "invoke_repeating", c, op, first, period);
}

// The first step runs at once, inside the caller. The routine is kept only if it then waits for
// something and its owner still exists.
void runtime::start_routine(component& c, std::unique_ptr<routine> r) {
  if (!r) return;
  impl::callback_scope scope(*this);
  // Taken before resuming, because the routine may remove its own entity; `c` is not touched
  // afterwards.
  entity_handle owner = c.owner().handle_;
  std::shared_ptr<async_op> wait = r->resume();
  if (!wait || !find(owner)) return;
  impl_->schedule.add_routine(owner, std::move(r), std::move(wait));
}

const std::vector<component*>& runtime::impl::phase_list(runtime& rt, bool fixed) {
  auto has_no_step = [fixed](const component& c) {
    return fixed ? c.no_fixed_update_ : c.no_update_;
  };
  impl& m = *rt.impl_;
  const bool shuffled = m.schedule.shuffle.has_value();
  std::vector<component*>& out = m.schedule.listed[fixed ? 1 : 0];
  if (!shuffled && m.schedule.listed_at[fixed ? 1 : 0] == m.schedule.structure) return out;
  m.schedule.listed_at[fixed ? 1 : 0] = shuffled ? ~0ull : m.schedule.structure;
  out.clear();
  for (entity* e : rt.impl_->entities.order)
    if (!e->components_.empty() && e->active())
      for (auto& c : e->components_)
        if (c->alive_ && c->started_ && (shuffled || !has_no_step(*c))) out.push_back(c.get());
  if (shuffled) {
    shuffle_list(out, *rt.impl_->schedule.shuffle);
    std::erase_if(out, [&](component* c) { return has_no_step(*c); });
  }
  return out;
}

void runtime::impl::schedule_room::run_calls(runtime& rt) {
  const std::uint64_t limit = next_seq_;  // calls made by these calls wait for the next frame
  std::vector<call> next_frame;
  while (!calls_.empty() && calls_.front().due <= rt.now_ + clock_slack) {
    std::pop_heap(calls_.begin(), calls_.end(), later_first);
    const call c = calls_.back();
    calls_.pop_back();
    if (c.seq >= limit) {
      next_frame.push_back(c);
      continue;
    }
    entity* e = rt.find(c.owner);
    if (!e) continue;  // its entity is gone, and the call with it
    if (c.repeating) {
      call again = c;
      again.due += c.period;
      push(again);
    }
    if (c.removal) {
      rt.remove(*e);
    } else if (c.target->alive_) {
      // The operation was looked up by name when the call was made.
      callback_scope scope(rt);
      c.op->run(*c.target);
    }
  }
  for (const call& c : next_frame) push(c);
}

// Only components woken since their start look at this list, so a scene full
// of started components costs nothing here.
void runtime::impl::schedule_room::run_starts(runtime& rt) {
  if (pending_starts_.empty()) return;
  std::vector<std::pair<entity_handle, std::size_t>> waiting;  // woken, but hidden now
  std::vector<std::pair<component*, std::pair<entity_handle, std::size_t>>> due;
  for (auto [h, i] : pending_starts_) {
    entity* e = rt.find(h);
    if (!e || i >= e->components_.size()) continue;
    component* c = e->components_[i].get();
    if (!c->alive_ || c->started_) continue;
    if (e->active())
      due.push_back({c, {h, i}});
    else
      waiting.emplace_back(h, i);
  }
  pending_starts_ = std::move(waiting);  // components woken from here on start next time
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.first->start_ticket_ < b.first->start_ticket_;
  });
  for (auto& [c, where] : due) {
    if (!c->alive_ || c->started_) continue;
    if (!c->owner().active()) {  // hidden by an earlier start: it starts once shown again
      pending_starts_.push_back(where);
      continue;
    }
    c->started_ = true;
    structure_changed();
    c->start();
  }
}

void runtime::impl::schedule_room::run_routines(runtime& rt) {
  std::vector<running> now;
  // Taken out first, so that routines started during a resume land in an empty list instead of
  // disturbing this loop.
  now.swap(routines_);
  std::vector<running> keep;
  for (auto& r : now) {
    if (!rt.find(r.owner)) continue;
    if (r.wait && !r.wait->done) {
      keep.push_back(std::move(r));
      continue;
    }
    // Gives the next thing to wait for; null means the routine has finished, and it is dropped.
    r.wait = r.r->resume();
    if (r.wait && rt.find(r.owner)) keep.push_back(std::move(r));
  }
  // These already ran their first step when started, so they are resumed in the next run at the
  // earliest.
  for (auto& r : routines_) keep.push_back(std::move(r));  // started meanwhile
  routines_ = std::move(keep);
}

void runtime::impl::schedule_room::run_fixed_updates(runtime& rt) {
  // The list was made before the first step, and a step can remove or hide others, so both
  // conditions are checked again for each component.
  for (component* c : impl::phase_list(rt, true))
    if (c->alive_ && c->owner().active()) c->fixed_update();
}

// Uses its own cached list, apart from the fixed one, with the same checks before each step.
void runtime::impl::schedule_room::run_updates(runtime& rt) {
  for (component* c : impl::phase_list(rt, false))
    if (c->alive_ && c->owner().active()) c->update();
}

}  // namespace engine
