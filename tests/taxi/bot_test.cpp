// Bots play every real district from its start at 60 frames a second, with
// the pointer only. A careful bot jumps only to clear police officers, robbers
// and holes in the road, and to reach cheering passengers on the walkways; it
// must drive 90 s in every district without the driver needing a break. A
// random tapper must do worse. What they reach is printed for the README.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "taxi/jump.h"
#include "taxi_fixture.h"

namespace {

using taxi_test::stage;

constexpr double frame_dt = 1.0 / 60.0;
constexpr float step = 0.02f;
constexpr float drift = 0.05f;  // no shooter waves played in these runs

// The taxi's back seat and a passenger's trigger, as the templates make them.
constexpr float seat_dx = -0.004f, seat_dy = 0.001f, seat_w = 0.024f, seat_h = 0.018f;
constexpr float rider_w = 0.0133f, rider_h = 0.02f;
constexpr float wheel_reach = 0.0185f;  // outer edge of a wheel from the taxi's middle

// How the taxi rises and falls in a stage, for looking ahead.
struct motion {
  float g = 0, damping = 0, mass = 1;
  bool charged = false;
};

struct rider {
  float x, y;
  bool bad;   // would hurt the run if it boarded (police, robber)
  bool sour;  // lowers mentality a little (drunk, gangster up on a walkway)
  bool good;  // worth a jump
};

struct world {
  std::vector<rider> riders;
  std::vector<std::pair<float, float>> road;  // x spans of ground pieces, now
  float rest_y = 0;
};

class bot : public stage {
 protected:
  struct result {
    double seconds = 0;
    int passengers = 0;
    int earnings = 0;
    float lowest_mind = 10;
    bool halted = false;
    bool fell = false;
    int taps = 0;
  };

  void press(bool down, bool up, bool held) {
    engine::input_events ev;
    ev.pointer = {640, 400};
    ev.pointer_down = down;
    ev.pointer_up = up;
    ev.pointer_held = held;
    rt->set_input(ev);
  }

  static bool starts(const std::string& n, const char* p) { return n.rfind(p, 0) == 0; }

  world look(const engine::entity& car) const {
    world w;
    w.rest_y = rest_y_;
    for (engine::entity* e : rt->entities_in_order()) {
      const std::string& n = e->name();
      if ((e->tag() == "ground" || n == "asphalt") && e->sprite()) {
        const float x = e->position().x, hw = e->sprite()->size.x * 0.5f;
        w.road.push_back({x - hw, x + hw});
        continue;
      }
      if (!starts(n, "taxi_") || starts(n, "taxi_cone") || n == "taxi_car") continue;
      const bool lower = e->position().y < -0.1f;
      const bool hazard = starts(n, "taxi_police") || starts(n, "taxi_robber");
      const bool mood_down = starts(n, "taxi_drunk") || starts(n, "taxi_gangster");
      const bool cheer =
          starts(n, "taxi_foreigner") || starts(n, "taxi_rich") || starts(n, "taxi_star");
      if (e->position().x < car.position().x - 0.05f) continue;
      w.riders.push_back(
          {e->position().x, e->position().y, hazard, !lower && mood_down, !lower && cheer});
    }
    return w;
  }

  // Follows the taxi `horizon` steps ahead with jumps at the given steps
  // (step, force). Returns the score of that future: below 0 when it ends
  // badly (a hole, or a rider that would hurt boarding), else 10 a cheer.
  float future(const engine::entity& car, const world& w, float y, float vy,
               const std::vector<std::pair<int, float>>& jumps, int horizon_steps) const {
    const float x = car.position().x;
    float score = 0;
    std::vector<bool> taken(w.riders.size(), false);
    for (int s = 0; s < horizon_steps; ++s) {
      const float t = (s + 1) * step;
      float f = 0;
      for (auto [at, force] : jumps)
        if (at == s) vy = 0, f = force;
      vy += step * (f / m_.mass - m_.g);
      vy *= 1.0f / (1.0f + step * m_.damping);
      y += step * vy;
      bool over = false;  // the road under the wheels, moved on by t
      for (auto [a, b] : w.road)
        if (b - drift * t > x - wheel_reach && a - drift * t < x + wheel_reach) over = true;
      if (y <= w.rest_y && vy <= 0) {
        if (over) {
          y = w.rest_y;
          vy = 0;
        } else if (y < w.rest_y - 0.01f) {
          return -1000 + t;  // fell into a hole
        }
      }
      const float sx = x + seat_dx, sy = y + seat_dy;
      for (std::size_t k = 0; k < w.riders.size(); ++k) {
        const rider& r = w.riders[k];
        const float rx = r.x - drift * t;
        if (taken[k] || std::abs(rx - sx) > (seat_w + rider_w) * 0.5f ||
            std::abs(r.y - sy) > (seat_h + rider_h) * 0.5f)
          continue;
        taken[k] = true;
        if (r.bad) return -500 + t;
        if (r.sour) {
          if (!m_.charged) return -500 + t;  // an impulse taxi can always keep clear
          score -= 15;                       // a charged one may have to take it
        }
        if (r.good) score += 10;
      }
    }
    return score;
  }

  // Best future from now with a first jump at `first` (force `force`) and, for
  // an impulse taxi with jumps to spare, one more jump at any later step.
  float plan(const engine::entity& car, const world& w, float y, float vy, int first, float force,
             int jumps, int horizon) const {
    float best = future(car, w, y, vy, {{first, force}}, horizon);
    if (best >= 0 || jumps <= 1) return best;
    for (int second = first + 8; second < horizon; second += 4)
      best = std::max(best, future(car, w, y, vy, {{first, force}, {second, force}}, horizon));
    return best;
  }

  float force_for(int held_steps) const { return std::min(2000.0f, 100.0f + 20.0f * held_steps); }

  // One run of `seconds` in `scene`; `careful` or random taps from `seed`.
  result drive(const std::string& scene, bool careful, unsigned seed, double seconds = 90) {
    rt->store().set_int("playtoken", 10);
    load_scene(scene);
    rt->frame(frame_dt);
    engine::entity* car = rt->find_by_name("player");
    const bool charged = car && car->get<game::jump5>();
    m_ = charged ? motion{0.8f, 15.0f, 27.5f, true} : motion{0.135f, 0.0f, 82.0f, false};
    const float impulse = charged ? 0.0f : 400.0f;
    int max_jumps = 3;
    if (auto* j = car ? car->get<game::jump>() : nullptr)
      max_jumps = static_cast<int>(j->MAX_JUMP_COUNT);
    if (auto* j = car ? car->get<game::jump4>() : nullptr)
      max_jumps = static_cast<int>(j->MAX_JUMP_COUNT);
    if (auto* j = car ? car->get<game::jump5>() : nullptr)
      max_jumps = static_cast<int>(j->MAX_JUMP_COUNT);
    for (int k = 0; k < 60; ++k) rt->frame(frame_dt);  // settle on the road
    rest_y_ = car ? car->position().y : 0;
    const float home_x = car ? car->position().x : 0;

    result out;
    std::mt19937 rng(seed);
    bool holding = false;
    int cooldown = 0;
    int hold_steps = 0, hold_target = 0;
    const double start = rt->now();
    while (rt->now() - start < seconds) {
      car = rt->find_by_name("player");
      if (!car) {
        out.fell = true;
        break;
      }
      if (careful) {
        EXPECT_NEAR(car->position().x, home_x, 0.002f) << scene << " at " << rt->now() << " s";
      }
      out.lowest_mind = std::min(out.lowest_mind, shared<game::mencou_state>().mencount);
      if (shared<game::mencou_state>().pouse) {
        out.halted = true;
        break;
      }
      const float y = car->position().y, vy = car->velocity().y;
      const bool grounded = std::abs(y - rest_y_) < 0.0008f && std::abs(vy) < 0.01f;
      int used = 0;
      if (auto* j = car->get<game::jump>()) used = j->jumpCount;
      if (auto* j = car->get<game::jump4>()) used = j->jumpCount;
      if (auto* j = car->get<game::jump5>()) used = j->jumpCount;
      const int left = max_jumps - used;
      bool down = false, up = false, held = holding;

      if (!careful) {
        if (holding) {
          if (--hold_target <= 0) {
            holding = false;
            held = false;
            up = true;
          }
        } else if (rng() % 45 == 0) {  // about one tap every 0.75 s, held up to 0.7 s
          down = held = holding = true;
          hold_target = 1 + static_cast<int>(rng() % 40);
          ++out.taps;
        }
      } else if (!charged) {
        if (cooldown > 0) {
          --cooldown;  // the last tap's jump is still to come
        } else if (left > 0) {
          const world w = look(*car);
          const int horizon = 150;
          const float none = future(*car, w, y, grounded ? 0 : vy, {}, horizon);
          // tap at the last moment that reaches the best future
          // tap at the last moment that reaches the best future
          float best = none, now = -1e9f;
          bool later = false;
          for (int k = 1; k <= 61; k += 4) {
            const float sc = plan(*car, w, y, grounded ? 0 : vy, k, impulse, left, horizon);
            if (k == 1)
              now = sc;
            else if (sc >= now)
              later = true;
            best = std::max(best, sc);
          }
          if (now >= 0 && now >= best && !later && now > none && (none < 0 || grounded)) {
            down = up = true;
            cooldown = 3;
            ++out.taps;
          }
        }
      } else {
        // charged: hold now for h steps when starting later would do worse
        const world w = look(*car);
        if (holding) {
          ++hold_steps;
          if (hold_steps >= hold_target) {
            holding = false;
            held = false;
            up = true;
          }
        } else if (left > 0) {
          const int horizon = 170;
          const float none = future(*car, w, y, grounded ? 0 : vy, {}, horizon);
          float best_now = -1e9f, best_wait = -1e9f;
          int best_h = 0;
          for (int h = 2; h <= 96; h += 4) {
            // the jump comes one step after the release frame's steps
            const float f = force_for(h - 1);
            const float a = future(*car, w, y, grounded ? 0 : vy, {{h, f}}, horizon);
            const float b = future(*car, w, y, grounded ? 0 : vy, {{h + 5, f}}, horizon);
            if (a > best_now) best_now = a, best_h = h;
            best_wait = std::max(best_wait, b);
          }
          if ((none <= -100 && best_now > -100 && best_wait < best_now) ||
              (grounded && none > -100 && best_now > std::max(none, best_wait))) {
            holding = true;
            down = held = true;
            hold_steps = 0;
            hold_target = std::max(1, best_h * 6 / 5);  // frames: 5 steps every 6 frames
            ++out.taps;
          }
        }
      }
      press(down, up, held);
      rt->frame(frame_dt);
      no_input();
      if (shared<game::resultbutton_state>().result) {
        out.fell = true;
        break;
      }
    }
    out.seconds = rt->now() - start;
    out.passengers = shared<game::passcou_state>().count;
    out.earnings = static_cast<int>(shared<game::scocou_state>().score);
    return out;
  }

  motion m_;
  float rest_y_ = 0;
};

const char* const districts[] = {"asakusa", "asakusanight", "shibakouen", "shibakouennight",
                                 "ginza",   "ginzanight",   "kabukityou", "kabukityounight"};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif

TEST_F(bot, a_careful_driver_lasts_90_seconds_everywhere_and_a_random_tapper_does_worse) {
  // The careful bot looks ahead by simulating the street, minutes of work in
  // a sanitizer build; the soak plays the stages there. The figures are the
  // plain build's.
  if (sanitized) GTEST_SKIP() << "the bots' figures are taken in the plain build";
  int careful_total = 0, random_total = 0, random_ends = 0;
  for (const char* d : districts) {
    restore_class_state();
    const result c = drive(d, true, 0);
    restore_class_state();
    const result r = drive(d, false, 7);
    for (const auto& [who, x] : {std::pair{"careful", c}, std::pair{"random", r}})
      std::printf(
          "%-8s %-16s %5.1f s  %3d passengers  %8d yen  lowest mentality %.0f  %3d jumps%s%s\n",
          who, d, x.seconds, x.passengers, x.earnings, x.lowest_mind, x.taps,
          x.halted ? "  halted" : "", x.fell ? "  fell" : "");
    EXPECT_FALSE(c.halted) << d;
    EXPECT_FALSE(c.fell) << d;
    EXPECT_GE(c.seconds, 90) << d;
    EXPECT_GE(c.passengers, 10) << d;
    careful_total += c.passengers;
    random_total += r.passengers;
    random_ends += r.halted || r.fell;
  }
  EXPECT_LT(random_total, careful_total);
  EXPECT_GE(random_ends, 4);  // it loses the run in most districts
}

}  // namespace
