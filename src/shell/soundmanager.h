// The one sound manager: the first copy to be created registers itself and
// lives across scene loads; later copies remove themselves. Music is chosen by
// kind and is not restarted when the kind asked for is already playing.
#pragma once

#include <string>

#include "platform/runtime/component.h"

namespace game {

enum class BGMType { None = 0, Title = 1, InGame = 2 };
enum class SEType { LevelClear = 0, GameOver = 1, Shoot = 2, Hit = 3, ItemGet = 4, HitMe = 5 };

const char* bgm_name(BGMType t);  // "None", "Title", "InGame"
const char* se_name(SEType t);    // "LevelClear" ... "HitMe"; "" outside 0..5

class soundmanager;
struct soundmanager_state {
  soundmanager* Soundmanager = nullptr;  // the registered instance
  BGMType playingBGM = BGMType::None;    // kind last started
  bool missing_reported = false;         // a call found no instance, and said so
};

class soundmanager : public engine::component {
 public:
  // Sound recipes named by the scene.
  std::string bgmInTitle;
  std::string bgmInGame;
  std::string seLevelClear;
  std::string seGameOver;
  std::string seShoot;
  std::string seHit;
  std::string seItemGet;
  std::string seHitMe;

  void awake() override;
  void on_remove() override;

  void PlayBGM(BGMType type);
  void StopBgm();
  void SEPlay(SEType type);
};

// For callers elsewhere in the game: they reach the registered instance, and
// lose only the sound when none is registered; the first such miss writes one
// line to the caller's log.
void play_bgm(BGMType type, const engine::component& caller);
void stop_bgm(const engine::component& caller);
void play_se(SEType type, const engine::component& caller);

}  // namespace game
