// Scene loaders: each button that moves the player to another scene runs
// `LoadingNewScene` of one of these. The paying ones spend a play token first
// and stay put without one. One template over the table below.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace game {

enum class before_load {
  nothing,
  lower_result,  // lower resultbutton.result
  loading_text,  // show "Loading…" on the uiText label
};

struct loader_row {
  std::string_view cls;
  std::string_view scene;  // empty: the active scene, by its name
  bool paying;
  before_load action;
};

inline constexpr std::array<loader_row, 22> loader_table = {{
    {"card9comsean", "mainstage", true, before_load::nothing},
    {"asakusasean", "asakusa", true, before_load::nothing},
    {"asakusanightsean", "asakusanight", true, before_load::nothing},
    {"shibakouensean", "shibakouen", true, before_load::nothing},
    {"shibakouennightsean", "shibakouennight", true, before_load::nothing},
    {"ginzasean", "ginza", true, before_load::nothing},
    {"ginzanightsean", "ginzanight", true, before_load::nothing},
    {"kabukityousean", "kabukityou", true, before_load::nothing},
    {"kabukityounightsean", "kabukityounight", true, before_load::nothing},
    {"restart", "", true, before_load::lower_result},
    {"twaelsean", "twael", false, before_load::nothing},
    {"titlesean", "title", false, before_load::lower_result},
    {"backsean", "title", false, before_load::loading_text},
    {"achievementsean", "achievement", false, before_load::nothing},
    {"petsean", "pet", false, before_load::nothing},
    {"charactorsean", "charactor", false, before_load::nothing},
    {"colectsean", "colection", false, before_load::nothing},
    {"ranksean", "ranking", false, before_load::nothing},
    {"selectsean", "select", false, before_load::nothing},
    {"stagesean", "stage", false, before_load::nothing},
    {"taxissean", "taxi", false, before_load::nothing},
    {"settingsean", "settings", false, before_load::nothing},
}};

template <std::size_t Row>
class scene_loader : public engine::component {
 public:
  static constexpr const loader_row& row = loader_table[Row];

  std::int32_t playtoken = 0;    // count read at the last press (paying loaders)
  engine::entity_handle uiText;  // caption turned to "Loading…" (backsean)

  void LoadingNewScene();
};

using card9comsean = scene_loader<0>;
using asakusasean = scene_loader<1>;
using asakusanightsean = scene_loader<2>;
using shibakouensean = scene_loader<3>;
using shibakouennightsean = scene_loader<4>;
using ginzasean = scene_loader<5>;
using ginzanightsean = scene_loader<6>;
using kabukityousean = scene_loader<7>;
using kabukityounightsean = scene_loader<8>;
using restart = scene_loader<9>;
using twaelsean = scene_loader<10>;
using titlesean = scene_loader<11>;
using backsean = scene_loader<12>;
using achievementsean = scene_loader<13>;
using petsean = scene_loader<14>;
using charactorsean = scene_loader<15>;
using colectsean = scene_loader<16>;
using ranksean = scene_loader<17>;
using selectsean = scene_loader<18>;
using stagesean = scene_loader<19>;
using taxissean = scene_loader<20>;
using settingsean = scene_loader<21>;

void register_loaders(engine::registry& r);  // every row of loader_table

}  // namespace game
