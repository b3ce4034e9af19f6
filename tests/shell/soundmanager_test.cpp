// The one sound manager: registration across scene loads, music by kind,
// effects by kind, and callers without a registered instance.
#include "shell/soundmanager.h"

#include <string>
#include <vector>

#include "game_fixture.h"
#include "platform/runtime/audio_device.h"
#include "shell/register_shell.h"
#include "shell/resultbutton.h"

namespace game {
namespace {

using game_test::scene_of;

// Records which clips reached the device.
class recording_audio : public engine::audio_device {
 public:
  // Music, stops and effects share one list, so a test can check their order as well as their
  // clips.
  std::vector<std::string> played;
  void play_music(const std::string& clip) override { played.push_back("music " + clip); }
  void stop_music() override { played.push_back("stop"); }
  void play_effect(const std::string& clip) override { played.push_back("effect " + clip); }
  void pause_all(bool) override {}
};

// A scene without a sound manager needs this entity: caller() then falls back to its resultbutton.
const char* marker = R"({"name": "Marker", "components": [{"class": "resultbutton"}]})";

// JSON of an entity with a soundmanager whose clips are named prefix + field: with "first." the
// field seHit holds "first.seHit". A clip that reaches the device thus tells both which copy
// played it and from which field.
std::string manager(const std::string& name, const std::string& prefix) {
  std::string c = R"({"class": "soundmanager")";
  for (const char* f : {"bgmInTitle", "bgmInGame", "seLevelClear", "seGameOver", "seShoot", "seHit",
                        "seItemGet", "seHitMe"})
    c += std::string(R"(, ")") + f + R"(": ")" + prefix + f + "\"";
  return R"({"name": ")" + name + R"(", "components": [)" + c + "}]}";
}

class sound : public game_test::scene_test {
 protected:
  const engine::registry& classes() const override {
    return game_test::classes_of<&register_shell>();
  }
  void SetUp() override {
    scene_test::SetUp();
    // The runtime is given the address of a member of this fixture, so TearDown takes it back
    // while rt is still there.
    rt->audio().set_device(&device);
  }
  void TearDown() override {
    rt->audio().set_device(nullptr);
    scene_test::TearDown();
  }
  // A component to make the calls, as game code makes them from its own: the
  // registered manager, else the scene's marker.
  const engine::component& caller() const {
    // The fallback is dereferenced unchecked: a scene loaded here must hold a registered manager
    // or a resultbutton.
    if (const soundmanager* s = shared<game::soundmanager_state>().Soundmanager) return *s;
    return *rt->first<resultbutton>();
  }
  recording_audio device;
};

TEST_F(sound, music_of_the_kind_playing_is_not_restarted) {
  load("one", scene_of({manager("Sound", "first.")}));
  ASSERT_NE(shared<game::soundmanager_state>().Soundmanager, nullptr);
  play_bgm(BGMType::Title, caller());
  play_bgm(BGMType::Title, caller());  // e.g. the title scene loaded again
  play_bgm(BGMType::InGame, caller());
  // sounds() names the kind, while device.played names the clip. It also hands over only what came
  // since the last call, so the list further down starts at the stop.
  EXPECT_EQ(sounds(), (std::vector<std::string>{"music Title", "music InGame"}));
  EXPECT_EQ(shared<game::soundmanager_state>().playingBGM, BGMType::InGame);

  stop_bgm(caller());  // a shooter game over
  // The kind must fall back to None here; were it still InGame, the next play_bgm would count as a
  // repeat and stay silent.
  EXPECT_EQ(shared<game::soundmanager_state>().playingBGM, BGMType::None);
  play_bgm(BGMType::InGame, caller());  // starts again from its beginning
  EXPECT_EQ(sounds(), (std::vector<std::string>{"music stop", "music InGame"}));
  EXPECT_EQ(device.played.back(), "music first.bgmInGame");
}

TEST_F(sound, second_copy_removes_itself_and_the_first_keeps_playing) {
  // This Marker has no component, so in the second scene caller() relies on the manager kept from
  // the first.
  scene_file("other", scene_of({manager("Sound2", "second."), R"({"name": "Marker"})"}));
  load("one", scene_of({manager("Sound", "first.")}));
  soundmanager* first = shared<game::soundmanager_state>().Soundmanager;
  ASSERT_NE(first, nullptr);
  play_bgm(BGMType::Title, caller());

  load_scene("other");
  frames();
  EXPECT_EQ(shared<game::soundmanager_state>().Soundmanager, first);
  EXPECT_NE(rt->find_by_name("Sound"), nullptr);  // kept across the load
  EXPECT_EQ(rt->find_by_name("Sound2"), nullptr);
  // Title is still the kind playing, so this call adds nothing: the device list below has one
  // music entry, and its "first." clips show that the second copy never played.
  play_bgm(BGMType::Title, caller());
  play_se(SEType::Hit, caller());
  EXPECT_EQ(device.played,
            (std::vector<std::string>{"music first.bgmInTitle", "effect first.seHit"}));
}

TEST_F(sound, every_effect_plays_its_own_clip_and_effects_overlap) {
  load("one", scene_of({manager("Sound", "")}));
  // The numbers 0 to 5 follow the order of the expected lists: 0 is LevelClear, 3 is Hit, 5 is
  // HitMe.
  for (int k = 0; k <= 5; ++k) play_se(static_cast<SEType>(k), caller());
  play_se(static_cast<SEType>(6), caller());  // outside the six kinds: nothing
  // No "stop" stands between the entries: starting an effect does not cut off the one before.
  EXPECT_EQ(device.played,
            (std::vector<std::string>{"effect seLevelClear", "effect seGameOver", "effect seShoot",
                                      "effect seHit", "effect seItemGet", "effect seHitMe"}));
  EXPECT_EQ(sounds(),
            (std::vector<std::string>{"effect LevelClear", "effect GameOver", "effect Shoot",
                                      "effect Hit", "effect ItemGet", "effect HitMe"}));
}

TEST_F(sound, callers_without_an_instance_lose_only_the_sound) {
  load("one", scene_of({marker}));
  play_bgm(BGMType::Title, caller());
  play_se(SEType::Hit, caller());
  stop_bgm(caller());
  EXPECT_TRUE(sounds().empty());
  // Three calls were made above, two to play and one to stop, and together they leave a single log
  // line.
  EXPECT_EQ(log().size(), 1u);  // said once, not per call
}

TEST_F(sound, removed_instance_is_no_longer_registered) {
  load("one", scene_of({manager("Sound", ""), marker}));
  // The frame after remove() carries it out. The marker is in this scene for what follows: with
  // the registration gone, caller() has only the resultbutton to return.
  named("Sound").remove();
  frames();
  EXPECT_EQ(shared<game::soundmanager_state>().Soundmanager, nullptr);
  play_se(SEType::Hit, caller());  // no crash, no sound
  EXPECT_TRUE(device.played.empty());

  scene_file("two", scene_of({manager("Again", "again.")}));
  load_scene("two");
  // Scene "two" has no marker, so this must hold before caller() is used again.
  ASSERT_NE(shared<game::soundmanager_state>().Soundmanager, nullptr);  // a later copy may register
  play_se(SEType::Hit, caller());
  EXPECT_EQ(device.played.back(), "effect again.seHit");
}

}  // namespace
}  // namespace game
