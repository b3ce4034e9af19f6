// Every class of the game shell, as the scenes and the console name them.
#include "shell/register_shell.h"

#include <utility>

#include "platform/runtime/entity.h"
#include "platform/runtime/registry.h"
#include "shell/howtoplay.h"
#include "shell/loaders.h"
#include "shell/menudrift.h"
#include "shell/resultbutton.h"
#include "shell/reviewbreak.h"
#include "shell/settings.h"
#include "shell/soundmanager.h"
#include "shell/tokendisplays.h"
#include "shell/tokenhint.h"

namespace game {

namespace {

// Most of the class is described by the builder, but the registered instance is a raw component
// pointer in the shared state. It has to be shown as an entity handle, so that one field is put
// together by hand and appended to the built info.
engine::class_info soundmanager_class() {
  using S = soundmanager;
  engine::class_info info =
      engine::class_def<S>("soundmanager")
          .setting("bgmInTitle", &S::bgmInTitle)
          .setting("bgmInGame", &S::bgmInGame)
          .setting("seLevelClear", &S::seLevelClear)
          .setting("seGameOver", &S::seGameOver)
          .setting("seShoot", &S::seShoot)
          .setting("seHit", &S::seHit)
          .setting("seItemGet", &S::seItemGet)
          .setting("seHitMe", &S::seHitMe)
          // The kind of music last started, as its integer value.
          .shared("playingBGM", &soundmanager_state::playingBGM, BGMType::None, BGMType::InGame)
          .op("StopBgm", &S::StopBgm)
          .build();
  // The registered instance, read as its entity (or none before the first copy).
  engine::field_info f;
  f.name = "Soundmanager";
  f.type = engine::field_type::entity;
  // The value belongs to the class's shared state and not to one component, which is why both
  // accessors take the class store.
  f.shared = true;
  // Looks the pointer up at each read, so the answer follows the current instance; null gives a
  // default handle.
  f.get_shared = [](const engine::class_store& st) -> engine::value {
    const soundmanager* s = st.get<soundmanager_state>().Soundmanager;
    return s ? s->owner().handle() : engine::entity_handle{};
  };
  // A write is accepted and ignored, so the pointer cannot be changed through the registry.
  f.set_shared = [](engine::class_store&, const engine::value&) {
  };  // only a copy's creation registers
  info.fields.push_back(std::move(f));
  return info;
}

}  // namespace

void register_shell(engine::registry& r) {
  register_loaders(r);

  r.add(engine::class_def<datamanager>("datamanager")
            .setting("token", &datamanager::token)
            .field("playtoken", &datamanager::playtoken)
            .build());
  r.add(engine::class_def<tokenmanager>("tokenmanager")
            .setting("token", &tokenmanager::token)
            .field("playtoken", &tokenmanager::playtoken)
            .build());
  // This is the same shared flag that the lower_result rows of the loader table set to false
  // before they load a scene.
  r.add(engine::class_def<resultbutton>("resultbutton")
            .shared("result", &resultbutton_state::result)
            .op("resultui", &resultbutton::resultui)
            .build());
  r.add(soundmanager_class());

  r.add(engine::class_def<tokenhint>("tokenhint")
            .setting("hint", &tokenhint::hint)
            .setting("advert", &tokenhint::advert)
            .field("seen", &tokenhint::seen)
            .op("watch", &tokenhint::watch)
            .build());
  // Has no ops or single fields; its state struct is registered as one block.
  r.add(engine::class_def<playedrun>("playedrun").block<playedrun_state>().build());
  r.add(engine::class_def<reviewbreak>("reviewbreak").build());
  // Only the tuning values are registered. The home position, rise and time stay private, since
  // start() sets them again from the entity's position and `phase`.
  r.add(engine::class_def<menudrift>("menudrift")
            .setting("rise", &menudrift::rise)
            .setting("low", &menudrift::low)
            .setting("high", &menudrift::high)
            .setting("bob", &menudrift::bob)
            .setting("period", &menudrift::period)
            .setting("phase", &menudrift::phase)
            .build());
  // With an empty `key` nothing is remembered: the panel shows at every start, and close() only
  // hides it. The two ops are the entry points for the "?" and "Got it" buttons.
  r.add(engine::class_def<howtoplay>("howtoplay")
            .setting("key", &howtoplay::key)
            .setting("panel", &howtoplay::panel)
            .setting("gotIt", &howtoplay::gotIt)
            .op("open", &howtoplay::open)
            .op("close", &howtoplay::close)
            .build());
  using G = settingmanager;
  // The quoted names are what gets looked up, apart from the C++ members they point to: renaming a
  // member is harmless as long as its string stays the same.
  r.add(engine::class_def<G>("settingmanager")
            .setting("musicUI", &G::musicUI)
            .setting("musicText", &G::musicText)
            .setting("seUI", &G::seUI)
            .setting("seText", &G::seText)
            .setting("muteText", &G::muteText)
            .setting("fullscreenText", &G::fullscreenText)
            .setting("frametimeText", &G::frametimeText)
            .setting("letternamesText", &G::letternamesText)
            .setting("onlineText", &G::onlineText)
            .op("musicdown", &G::musicdown)
            .op("musicup", &G::musicup)
            .op("sedown", &G::sedown)
            .op("seup", &G::seup)
            .op("muteall", &G::muteall)
            .op("fullscreen", &G::fullscreen)
            .op("frametime", &G::frametime)
            .op("letternames", &G::letternames)
            .op("onlineranking", &G::onlineranking)
            .build());
}

}  // namespace game
