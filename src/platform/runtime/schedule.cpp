// The schedule: delayed and repeating calls, routines, starts and the lists
// of components each phase steps.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/runtime/runtime_impl.h"

namespace engine {

namespace {

// Float error allowed when a call falls due (delays come as floats).
constexpr double clock_slack = 1e-6;

}  // namespace

void runtime::impl::queue_call(runtime& rt, const char* who, component& c, const std::string& op, float first,
                               std::optional<float> period) {
  if (!c.info().op(op)) {
    rt.log(std::string(who) + ": class " + c.class_name() + " has no operation \"" + op + "\"");
    return;
  }
  impl& m = *rt.impl_;
  call k;
  k.owner = c.owner().handle_;
  k.target = &c;
  k.op = op;
  k.due = rt.now_ + std::max(0.0f, first);
  if (period) {
    // A period of 0 would fall due forever within one frame.
    k.period = std::max(static_cast<double>(*period), 1e-3);
    k.repeating = true;
  }
  k.seq = m.schedule.next_seq++;
  m.schedule.calls.push_back(std::move(k));
}

void runtime::invoke(component& c, const std::string& op, float delay) {
  impl::queue_call(*this, "invoke", c, op, delay, std::nullopt);
}

void runtime::invoke_repeating(component& c, const std::string& op, float first, float period) {
  impl::queue_call(*this, "invoke_repeating", c, op, first, period);
}

void runtime::start_routine(component& c, std::unique_ptr<routine> r) {
  if (!r) return;
  impl::callback_scope scope(*this);
  entity_handle owner = c.owner().handle_;
  std::shared_ptr<async_op> wait = r->resume();
  if (!wait || !find(owner)) return;
  impl_->schedule.routines.push_back({owner, std::move(r), std::move(wait)});
}

const std::vector<component*>& runtime::impl::phase_list(runtime& rt, bool fixed) {
  auto has_no_step = [fixed](const component& c) { return fixed ? c.no_fixed_update_ : c.no_update_; };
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
    std::shuffle(out.begin(), out.end(), *rt.impl_->schedule.shuffle);
    std::erase_if(out, [&](component* c) { return has_no_step(*c); });
  }
  return out;
}

void runtime::impl::run_calls(runtime& rt) {
  impl& m = *rt.impl_;
  std::uint64_t limit = m.schedule.next_seq;  // calls made by these calls wait for the next frame
  for (;;) {
    std::size_t best = m.schedule.calls.size();
    for (std::size_t i = 0; i < m.schedule.calls.size(); ++i) {
      const call& c = m.schedule.calls[i];
      if (c.seq >= limit || c.due > rt.now_ + clock_slack) continue;
      if (best == m.schedule.calls.size() || c.due < m.schedule.calls[best].due ||
          (c.due == m.schedule.calls[best].due && c.seq < m.schedule.calls[best].seq))
        best = i;
    }
    if (best == m.schedule.calls.size()) break;
    call c = m.schedule.calls[best];
    if (c.repeating) m.schedule.calls[best].due += c.period;
    else m.schedule.calls.erase(m.schedule.calls.begin() + static_cast<std::ptrdiff_t>(best));
    entity* e = rt.find(c.owner);
    if (!e) continue;
    if (c.removal) {
      rt.remove(*e);
    } else if (c.target->alive_) {
      rt.run_op(*c.target, c.op);
    }
  }
}

// Only components woken since their start look at this list, so a scene full
// of started components costs nothing here.
void runtime::impl::run_starts(runtime& rt) {
  impl& m = *rt.impl_;
  if (m.schedule.pending_starts.empty()) return;
  std::vector<std::pair<entity_handle, std::size_t>> waiting;  // woken, but hidden now
  std::vector<std::pair<component*, std::pair<entity_handle, std::size_t>>> due;
  for (auto [h, i] : m.schedule.pending_starts) {
    entity* e = rt.find(h);
    if (!e || i >= e->components_.size()) continue;
    component* c = e->components_[i].get();
    if (!c->alive_ || c->started_) continue;
    if (e->active()) due.push_back({c, {h, i}});
    else waiting.emplace_back(h, i);
  }
  m.schedule.pending_starts = std::move(waiting);  // components woken from here on start next time
  std::sort(due.begin(), due.end(),
            [](const auto& a, const auto& b) { return a.first->start_ticket_ < b.first->start_ticket_; });
  for (auto& [c, where] : due) {
    if (!c->alive_ || c->started_) continue;
    if (!c->owner().active()) {  // hidden by an earlier start: it starts once shown again
      m.schedule.pending_starts.push_back(where);
      continue;
    }
    c->started_ = true;
    ++m.schedule.structure;
    c->start();
  }
}

void runtime::impl::run_routines(runtime& rt) {
  impl& m = *rt.impl_;
  std::vector<running> now;
  now.swap(m.schedule.routines);
  std::vector<running> keep;
  for (auto& r : now) {
    if (!rt.find(r.owner)) continue;
    if (r.wait && !r.wait->done) {
      keep.push_back(std::move(r));
      continue;
    }
    r.wait = r.r->resume();
    if (r.wait && rt.find(r.owner)) keep.push_back(std::move(r));
  }
  for (auto& r : m.schedule.routines) keep.push_back(std::move(r));  // started meanwhile
  m.schedule.routines = std::move(keep);
}

void runtime::impl::run_fixed_updates(runtime& rt) {
  for (component* c : phase_list(rt, true))
    if (c->alive_ && c->owner().active()) c->fixed_update();
}

void runtime::impl::run_updates(runtime& rt) {
  for (component* c : phase_list(rt, false))
    if (c->alive_ && c->owner().active()) c->update();
}

}  // namespace engine
