// A player for the charged-jump districts, for benchmarks that keep one run
// going as a person would: it holds the pointer down to charge a jump when a
// gap in the road is coming, lets go just before the taxi would lose the
// road or the front of the next road piece reaches the taxi (standing, it
// would be pushed along by it), hops again in the air over a long gap, and
// at a halt presses the
// free continue or, after it, the paid refill. The store is given tokens
// enough for every refill. It only looks at the scene and taps: the game
// decides everything.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/runtime/entity.h"
#include "platform/runtime/runtime.h"

namespace bench {

class taxi_player {
 public:
  // What the player did so far.
  int jumps = 0;
  int continues = 0;
  int refills = 0;
  int runs_ended = 0;  // the taxi was lost (dead zone): the player plays again

  explicit taxi_player(engine::runtime& rt) : rt_(rt) { rt_.store().set_int("playtoken", 1000000); }

  // Sets the input for the next frame.
  void decide() {
    if (halted()) return;
    engine::entity* car = rt_.find_by_name("player");
    if (!car) return;
    const float x = car->position().x;
    const float vy = car->velocity().y;
    // The next moment the taxi must be in the air: the road under it ends,
    // or the front of a road piece reaches the taxi's side (standing there
    // it would be pushed along).
    const float unsupported = time_until_unsupported(x);
    const float lose = std::min(unsupported, time_until_front(x));
    const bool on_road = unsupported > 0.0f && std::abs(vy) < 0.02f;
    // In the air: when it comes down to the road's level, and whether any
    // road will be there then.
    const float drop = car->position().y - rest_y;
    const float land = (vy + std::sqrt(std::max(0.0f, vy * vy + 2.0f * fall * drop))) / fall;
    const bool short_landing = !on_road && time_until_unsupported(x, land) <= land + 0.02f;
    if (!holding_) {
      // A jump is made at the physics step after the frame that saw the
      // release: until it shows, a new press would only spoil it.
      if (since_release_ < settle_frames) {
        ++since_release_;
        rt_.set_input(pointer(false, false, false));
      } else if (on_road && lose < charge_s + lead_s) press(true);
      else if (short_landing && vy < 0.0f && land < hop_s) press(false);
      else rt_.set_input(pointer(false, false, false));
      return;
    }
    ++held_frames_;
    const bool go = from_road_ ? lose <= lead_s || held_frames_ >= full_frames
                               : land <= 2.0f / 60.0f || held_frames_ >= full_frames;
    if (go) release();
    else rt_.set_input(pointer(false, true, false));
  }

 private:
  static constexpr float half_width = 0.035f;  // the taxi's wheels box
  static constexpr float rest_y = -0.1085f;    // standing on the road
  static constexpr float fall = 1.5f;          // the stage's gravity
  static constexpr float charge_s = 1.9f;      // a full charge: about 1.3 s in the air
  static constexpr int full_frames = 116;
  static constexpr float lead_s = 0.08f;
  static constexpr float hop_s = 0.6f;  // an air hop charged while coming down
  static constexpr int settle_frames = 3;

  static engine::input_events pointer(bool down, bool held, bool up) {
    engine::input_events ev;
    ev.pointer = {640, 600};  // open street, no button there
    ev.pointer_down = down;
    ev.pointer_held = held;
    ev.pointer_up = up;
    return ev;
  }
  void press(bool from_road) {
    holding_ = true;
    from_road_ = from_road;
    held_frames_ = 0;
    rt_.set_input(pointer(true, true, false));
  }
  void release() {
    holding_ = false;
    since_release_ = 0;
    ++jumps;
    rt_.set_input(pointer(false, false, true));
  }

  // A halt: continue, else refill; the run over: play again.
  bool halted() {
    engine::entity* panel = rt_.find_by_name("PausePanel");
    if (panel && panel->active()) {  // a charge being held stays held
      engine::entity* cont = rt_.find_by_name("ContinueButton");
      if (cont && cont->active() && rt_.press(*cont)) ++continues;
      else if (engine::entity* refill = rt_.find_by_name("RefillButton"); refill && rt_.press(*refill))
        ++refills;
      return true;
    }
    engine::entity* result = rt_.find_by_name("ResultPanel");
    if (result && result->active()) {
      holding_ = false;
      if (engine::entity* again = rt_.find_by_name("PlayAgainButton"); again && rt_.press(*again))
        ++runs_ended;
      return true;
    }
    return false;
  }

  // Seconds from now until no road lies under the taxi's wheels, looking
  // from `from` s on for 2.5 s (more when the road holds that long).
  float time_until_unsupported(float x, float from = 0.0f) const {
    roads_.clear();
    for (engine::entity* e : rt_.entities_in_order()) {
      if (e->tag() != "ground" || !e->sprite()) continue;
      const float half = e->sprite()->size.x * 0.5f;
      roads_.push_back({e->position().x - half, e->position().x + half, e->velocity().x});
    }
    for (float t = from; t <= from + 2.5f; t += 1.0f / 60.0f) {
      bool held = false;
      for (const road& r : roads_)
        held = held || (r.left + r.vx * t < x + half_width - 0.004f && r.right + r.vx * t > x - half_width + 0.004f);
      if (!held) return t;
    }
    return from + 3.0f;
  }

  // Seconds until the front (left end) of a road piece still ahead reaches
  // the taxi's wheels; uses the pieces time_until_unsupported just listed.
  float time_until_front(float x) const {
    float soonest = 3.0f;
    for (const road& r : roads_)
      if (r.vx < 0.0f && r.left > x + half_width - 0.002f)
        soonest = std::min(soonest, (r.left - (x + half_width)) / -r.vx);
    return soonest;
  }

  struct road {
    float left, right, vx;
  };
  engine::runtime& rt_;
  bool holding_ = false;
  bool from_road_ = false;
  int held_frames_ = 0;
  int since_release_ = 0;
  mutable std::vector<road> roads_;
};

}  // namespace bench
