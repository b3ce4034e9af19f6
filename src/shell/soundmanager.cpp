/*
 * Plays music by kind and effects by kind through one registered manager. The free functions look
 * the manager up in the shared state and forward to it, so callers need no handle of their own.
 * The registration and the kind of music last asked for both live in that shared state, not in the
 * component.
 */
#include "shell/soundmanager.h"

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"

namespace game {

const char* bgm_name(BGMType t) {
  switch (t) {
    case BGMType::None:
      return "None";
    case BGMType::Title:
      return "Title";
    case BGMType::InGame:
      return "InGame";
  }
  // Reached only by a value outside the enum, which then reads the same as None.
  return "None";
}

const char* se_name(SEType t) {
  switch (t) {
    case SEType::LevelClear:
      return "LevelClear";
    case SEType::GameOver:
      return "GameOver";
    case SEType::Shoot:
      return "Shoot";
    case SEType::Hit:
      return "Hit";
    case SEType::ItemGet:
      return "ItemGet";
    case SEType::HitMe:
      return "HitMe";
  }
  return "";
}

// The first instance also asks the runtime to keep its entity across loads; a later one removes
// its whole entity, not just this component.
void soundmanager::awake() {
  auto& registered = shared<soundmanager_state>().Soundmanager;
  if (registered == nullptr) {
    registered = this;
    rt().keep_across_loads(owner());
  } else if (registered != this) {
    owner().remove();
  }
}

void soundmanager::on_remove() {
  auto& registered = shared<soundmanager_state>().Soundmanager;
  // A duplicate that removes itself also passes through here; the comparison keeps it from
  // clearing the registration of the first instance.
  if (registered == this) registered = nullptr;
}

void soundmanager::PlayBGM(BGMType type) {
  auto& playing = shared<soundmanager_state>().playingBGM;
  // The comparison is with the kind last asked for, so Title, None, Title hands the title music to
  // the audio twice.
  if (type == playing) return;
  playing = type;
  if (type == BGMType::InGame) {
    rt().audio().music(bgmInGame, "InGame");
  } else if (type == BGMType::Title) {
    rt().audio().music(bgmInTitle, "Title");
  }
  // Asking for None only records it; StopBgm is how music stops.
}

void soundmanager::StopBgm() {
  rt().audio().stop_music();
  // Back to None, so that the next PlayBGM of the same kind is not taken for one already playing.
  shared<soundmanager_state>().playingBGM = BGMType::None;
}

void soundmanager::SEPlay(SEType type) {
  const std::string* clip = nullptr;
  switch (type) {
    case SEType::LevelClear:
      clip = &seLevelClear;
      break;
    case SEType::GameOver:
      clip = &seGameOver;
      break;
    case SEType::Shoot:
      clip = &seShoot;
      break;
    case SEType::Hit:
      clip = &seHit;
      break;
    case SEType::ItemGet:
      clip = &seItemGet;
      break;
    case SEType::HitMe:
      clip = &seHitMe;
      break;
  }
  if (clip == nullptr) return;  // a value outside the six kinds
  rt().audio().effect(*clip, se_name(type));
}

namespace {

// Finds the manager or returns null. missing_reported is shared and is not lowered here, so misses
// from different callers give one log line between them.
soundmanager* registered(const engine::component& caller) {
  auto& s = caller.shared<soundmanager_state>();
  if (s.Soundmanager != nullptr) return s.Soundmanager;
  if (!s.missing_reported) {
    s.missing_reported = true;
    caller.rt().log("soundmanager: no sound manager registered; sounds are skipped");
  }
  return nullptr;
}

}  // namespace

void play_bgm(BGMType type, const engine::component& caller) {
  if (auto* s = registered(caller)) s->PlayBGM(type);
}

void stop_bgm(const engine::component& caller) {
  if (auto* s = registered(caller)) s->StopBgm();
}

void play_se(SEType type, const engine::component& caller) {
  if (auto* s = registered(caller)) s->SEPlay(type);
}

}  // namespace game
