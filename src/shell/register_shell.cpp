// Every class of the game shell, as the scenes and the console name them.
#include "game_classes.h"
#include "platform/runtime/registry.h"
#include "shell/controls.h"
#include "shell/loaders.h"
#include "shell/members.h"
#include "shell/resultbutton.h"
#include "shell/soundmanager.h"
#include "shell/tokendisplays.h"

namespace game {

namespace {

engine::class_info soundmanager_class() {
  using S = soundmanager;
  engine::class_info info = engine::class_def<S>("soundmanager")
                                .setting("bgmInTitle", &S::bgmInTitle)
                                .setting("bgmInGame", &S::bgmInGame)
                                .setting("seLevelClear", &S::seLevelClear)
                                .setting("seGameOver", &S::seGameOver)
                                .setting("seShoot", &S::seShoot)
                                .setting("seHit", &S::seHit)
                                .setting("seItemGet", &S::seItemGet)
                                .setting("seHitMe", &S::seHitMe)
                                .op("StopBgm", &S::StopBgm)
                                .build();
  // The kind of music last started, as its integer value.
  engine::field_info kind;
  kind.name = "playingBGM";
  kind.type = engine::field_type::integer;
  kind.shared = true;
  kind.get = [](const engine::component*) {
    return engine::value{static_cast<std::int32_t>(S::playingBGM)};
  };
  kind.set = [](engine::component*, const engine::value& v) {
    auto n = std::get<std::int32_t>(v);
    if (n >= 0 && n <= 2) S::playingBGM = static_cast<BGMType>(n);
  };
  info.fields.push_back(std::move(kind));
  return info;
}

}  // namespace

void register_shell(engine::registry& r) {
  register_loaders(r);

  r.add(engine::class_def<datamanager>("datamanager")
            .setting("token", member_of<datamanager>(&datamanager::token))
            .field("playtoken", member_of<datamanager>(&datamanager::playtoken))
            .build());
  r.add(engine::class_def<tokenmanager>("tokenmanager")
            .setting("token", member_of<tokenmanager>(&tokenmanager::token))
            .field("playtoken", member_of<tokenmanager>(&tokenmanager::playtoken))
            .build());
  r.add(engine::class_def<resultbutton>("resultbutton")
            .shared("result", &resultbutton::result)
            .op("resultui", &resultbutton::resultui)
            .build());
  r.add(soundmanager_class());

  r.add(engine::class_def<pouseui>("pouseui").setting("pouseUI", &pouseui::pouseUI).build());
  r.add(engine::class_def<unpouse>("unpouse")
            .setting("contiUI", &unpouse::contiUI)
            .op("unpou", &unpouse::unpou)
            .build());
  r.add(engine::class_def<mentalup>("mentalup")
            .field("playtoken", &mentalup::playtoken)
            .op("menup", &mentalup::menup)
            .build());
  r.add(engine::class_def<resetuibutton>("resetuibutton")
            .setting("resetUI", member_of<resetuibutton>(&resetuibutton::resetUI))
            .setting("rankUI", member_of<resetuibutton>(&resetuibutton::rankUI))
            .op("resetbutton", &resetuibutton::resetbutton)
            .build());
  r.add(engine::class_def<resetaccept>("resetaccept")
            .setting("resetUI", member_of<resetaccept>(&resetaccept::resetUI))
            .setting("rankUI", member_of<resetaccept>(&resetaccept::rankUI))
            .op("resetbutton", &resetaccept::resetbutton)
            .build());
  r.add(engine::class_def<resetcancel>("resetcancel")
            .setting("resetUI", member_of<resetcancel>(&resetcancel::resetUI))
            .setting("rankUI", member_of<resetcancel>(&resetcancel::rankUI))
            .op("resetcancelbutton", &resetcancel::resetcancelbutton)
            .build());
}

}  // namespace game
