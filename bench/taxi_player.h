// A player for the charged-jump districts, for benchmarks that keep one run
// going as a person would: it looks ahead along the road as the taxi would
// rise and fall, holds the pointer down to charge a jump when a pit is coming
// (for as long as the jump over it needs, starting when starting later would
// do worse), and at a halt presses the free continue or, after it, the paid
// refill (the store is given tokens enough). A run lost all the same is
// played again and counted. It only looks at the scene and taps: the game
// decides everything.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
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
  int runs_ended = 0;  // the run was lost (the taxi fell): the player plays again

  explicit taxi_player(engine::runtime& rt) : rt_(rt) { rt_.store().set_int("playtoken", 1000000); }

  // Sets the input for the next frame.
  void decide() {
    if (halted()) return;
    engine::entity* car = rt_.find_by_name("player");
    if (!car) return;
    if (car->handle() != car_) {  // a new run: let the taxi settle on the road first
      car_ = car->handle();
      settle_ = 60;
      holding_ = false;
    }
    if (settle_ > 0) {
      if (--settle_ == 0) rest_y_ = car->position().y;
      rt_.set_input(pointer(false, false, false));
      return;
    }
    if (holding_) {
      if (++held_frames_ >= hold_target_)
        release();
      else
        rt_.set_input(pointer(false, true, false));
      return;
    }
    const float y = car->position().y, vy = car->velocity().y;
    const bool grounded = std::abs(y - rest_y_) < 0.0008f && std::abs(vy) < 0.01f;
    look(*car);
    const float none = future(*car, y, grounded ? 0.0f : vy, -1, 0.0f);
    if (none >= 0.0f) {  // no pit ahead in the horizon
      rt_.set_input(pointer(false, false, false));
      return;
    }
    // The shortest charge that clears what is ahead, if waiting would not.
    int best = -1;
    bool wait_is_as_good = false;
    for (int h = 2; h <= 96; h += 4) {
      const float f = force_for(h - 1);  // the jump comes one step after the release
      if (future(*car, y, grounded ? 0.0f : vy, h, f) >= 0.0f) {
        if (best < 0) best = h;
        if (future(*car, y, grounded ? 0.0f : vy, h + 5, f) >= 0.0f) wait_is_as_good = true;
        break;
      }
    }
    if (best >= 0 && !wait_is_as_good)
      press(std::max(1, best * 6 / 5));  // 5 steps every 6 frames
    else
      rt_.set_input(pointer(false, false, false));
  }

 private:
  // How the charged taxi rises and falls (the stage's gravity, the taxi's
  // damping and mass) and the reach of its wheels from its middle.
  static constexpr float g = 0.8f, damping = 15.0f, mass = 27.5f;
  static constexpr float wheel_reach = 0.0185f;
  static constexpr float step = 0.02f;
  static constexpr int horizon = 170;

  static float force_for(int held_steps) {
    return std::min(2000.0f, 100.0f + 20.0f * static_cast<float>(held_steps));
  }

  static engine::input_events pointer(bool down, bool held, bool up) {
    engine::input_events ev;
    ev.pointer = {640, 400};  // open street, no button there
    ev.pointer_down = down;
    ev.pointer_held = held;
    ev.pointer_up = up;
    return ev;
  }
  void press(int frames) {
    holding_ = true;
    held_frames_ = 0;
    hold_target_ = frames;
    rt_.set_input(pointer(true, true, false));
  }
  void release() {
    holding_ = false;
    ++jumps;
    rt_.set_input(pointer(false, false, true));
  }

  // A halt: continue, else refill; the run over: play again.
  bool halted() {
    engine::entity* panel = rt_.find_by_name("PausePanel");
    if (panel && panel->active()) {  // a charge being held stays held
      engine::entity* cont = rt_.find_by_name("ContinueButton");
      if (cont && cont->active() && rt_.press(*cont))
        ++continues;
      else if (engine::entity* refill = rt_.find_by_name("RefillButton");
               refill && rt_.press(*refill))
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

  // The road pieces now, and how fast they drift.
  void look(const engine::entity&) {
    road_.clear();
    drift_ = 0.05f;
    for (engine::entity* e : rt_.entities_in_order()) {
      if ((e->tag() != "ground" && e->name() != "asphalt") || !e->sprite()) continue;
      const float x = e->position().x, hw = e->sprite()->size.x * 0.5f;
      road_.push_back({x - hw, x + hw});
      if (e->velocity().x < 0.0f) drift_ = -e->velocity().x;
    }
  }

  // Follows the taxi `horizon` steps ahead, with a jump of `force` at step
  // `at` (none when negative): below 0 when it falls into a pit, else 0.
  float future(const engine::entity& car, float y, float vy, int at, float force) const {
    const float x = car.position().x;
    for (int s = 0; s < horizon; ++s) {
      const float t = static_cast<float>(s + 1) * step;
      float f = 0.0f;
      if (s == at) vy = 0.0f, f = force;
      vy += step * (f / mass - g);
      vy *= 1.0f / (1.0f + step * damping);
      y += step * vy;
      bool over = false;
      for (auto [a, b] : road_)
        if (b - drift_ * t > x - wheel_reach && a - drift_ * t < x + wheel_reach) over = true;
      if (y <= rest_y_ && vy <= 0.0f) {
        if (over) {
          y = rest_y_;
          vy = 0.0f;
        } else if (y < rest_y_ - 0.01f) {
          return -1000.0f + t;
        }
      }
    }
    return 0.0f;
  }

  engine::runtime& rt_;
  engine::entity_handle car_;
  int settle_ = 0;
  float rest_y_ = 0.0f;
  bool holding_ = false;
  int held_frames_ = 0;
  int hold_target_ = 0;
  std::vector<std::pair<float, float>> road_;
  float drift_ = 0.05f;
};

}  // namespace bench
