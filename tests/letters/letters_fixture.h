// The letter shooter under test: shell + letters classes, a runtime over an
// in-memory store, a sound manager that stays across loads (so effects can be
// read back), and helpers to load scenes, run frames and find letters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "letters/register_letters.h"
#include "shell/register_shell.h"
#include "game_fixture.h"
#include "letters/craft.h"
#include "letters/fiveletters.h"
#include "letters/gamemanager.h"
#include "letters/score.h"
#include "letters/weapons.h"
#include "shell/soundmanager.h"

namespace letters_test {

inline const engine::registry& classes() {
  return game_test::classes_of<&game::register_shell, &game::register_letters>();
}

// Every class-wide field of the shooter back to its process-start value.
inline void clear_shared_state() {
  using G = game::gamemanager;
  G::reset_state();
  G::playerposition = 0;
  game::score::ti = 0;
  game::score::time = 0;
  game::score::pouse = false;
  game::timer::ti = 999.0f;
  game::timer::time = 0.0f;
  game::timer::pouse = false;
  game::spownshoot::time = 0.0f;
  game::gamemanager2::kananum = 0;
  game::gamemanager2::cell_taken.fill(false);
  game::gamemanager2::letter_placed.fill(false);
  game::soundmanager::playingBGM = game::BGMType::None;
}

inline const char* sound_scene = R"({"entities": [{"name": "SoundManager", "components": [
  {"class": "soundmanager", "bgmInTitle": "title", "bgmInGame": "ingame", "seLevelClear": "levelclear",
   "seGameOver": "gameover", "seShoot": "shoot", "seHit": "hit", "seItemGet": "itemget",
   "seHitMe": "hitme"}]}]})";

class shooter : public game_test::runtime_test {
 protected:
  void SetUp() override { fresh(1); }
  void TearDown() override {
    rt.reset();
    clear_shared_state();
  }

  // A new runtime (as a new process would see the shooter state it left).
  void fresh(std::uint64_t seed) {
    rt.reset();
    clear_shared_state();
    // Component order changes every frame: nothing may rest on an order the game does not promise.
    make_runtime(classes(), seed, seed + 100);
    load_json("boot", sound_scene);
  }
  void load(const std::string& name) { load_scene(name); }
  // Runs whole frames of `dt` until `seconds` of real time have passed.
  void run(double seconds, double dt = 0.02) { frames(static_cast<int>(seconds / dt + 0.5), dt); }

  engine::entity* named(const std::string& n) const { return rt->find_by_name(n); }
  std::vector<engine::entity*> matching(const std::string& prefix) const {
    std::vector<engine::entity*> out;
    for (engine::entity* e : rt->entities_in_order())
      if (!e->removing() && e->name().rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  int count(const std::string& prefix) const { return static_cast<int>(matching(prefix).size()); }
  // The board's copy of letter n.
  engine::entity* letter(int n) const { return named("t (" + std::to_string(n) + ")(Clone)"); }
  std::vector<std::string> sounds() { return rt->audio().take_actions(); }
  static bool heard(const std::vector<std::string>& s, const std::string& what) {
    return std::find(s.begin(), s.end(), what) != s.end();
  }
  std::string text_of(const std::string& n) const { return label_or(n, "<none>"); }

  // A craft shot touching `target`, as a contact would report; the shot is
  // taken away after, so it cannot touch later letters by itself.
  void shoot_at(engine::entity& target) {
    engine::entity* s = rt->spawn({"letters_shot"}, {-20.0f, 0.0f}, 0.0f);
    ASSERT_NE(s, nullptr);
    rt->contact(target, *s, true);
    s->remove();
  }
};

}  // namespace letters_test
