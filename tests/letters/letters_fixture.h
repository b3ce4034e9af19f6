// The letter shooter under test: shell + letters classes, a runtime over an
// in-memory store, a sound manager that stays across loads (so effects can be
// read back), and helpers to load scenes, run frames and find letters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "letters/craft.h"
#include "letters/fiveletters.h"
#include "letters/gamemanager.h"
#include "letters/register_letters.h"
#include "letters/score.h"
#include "letters/weapons.h"
#include "shell/register_shell.h"
#include "shell/soundmanager.h"

namespace letters_test {

inline const engine::registry& classes() {
  return game_test::classes_of<&game::register_shell, &game::register_letters>();
}

inline const char* sound_scene = R"({"entities": [{"name": "SoundManager", "components": [
  {"class": "soundmanager", "bgmInTitle": "title", "bgmInGame": "ingame", "seLevelClear": "levelclear",
   "seGameOver": "gameover", "seShoot": "shoot", "seHit": "hit", "seItemGet": "itemget",
   "seHitMe": "hitme"}]}]})";

class shooter : public game_test::runtime_test {
 protected:
  const engine::registry& classes() const override { return letters_test::classes(); }
  void SetUp() override {
    runtime_test::SetUp();
    fresh(1);
  }

  // A new runtime over the class-wide state a new process starts with.
  void fresh(std::uint64_t seed) {
    rt.reset();
    restore_class_state();
    // Component order changes every frame: nothing may rest on an order the game does not promise.
    make_runtime(seed, seed + 100);
    load_json("boot", sound_scene);
    read_how_tos();
  }
  // As after a first run: an unread how-to holds the clock until it is read.
  void read_how_tos() {
    rt->store().set_int("howto.shooter", 1);
    rt->store().set_int("howto.practice", 1);
  }
  void load(const std::string& name) { load_scene(name); }
  // Runs whole frames of `dt` until `seconds` of real time have passed.
  void run(double seconds, double dt = 0.02) { frames(static_cast<int>(seconds / dt + 0.5), dt); }

  std::vector<engine::entity*> matching(const std::string& prefix) const {
    std::vector<engine::entity*> out;
    for (engine::entity* e : rt->entities_in_order())
      if (!e->removing() && e->name().rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
  int count(const std::string& prefix) const { return static_cast<int>(matching(prefix).size()); }
  // The board's copy of letter n.
  engine::entity* letter(int n) const { return find("t (" + std::to_string(n) + ")(Clone)"); }
  static bool heard(const std::vector<std::string>& s, const std::string& what) {
    return std::find(s.begin(), s.end(), what) != s.end();
  }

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
