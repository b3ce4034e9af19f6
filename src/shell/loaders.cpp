/*
 * Turns each row of loader_table into a component class of its own and registers it. The row index
 * is a template argument, so one LoadingNewScene serves all of them and reads its behaviour from
 * its row: pay if needed, do the row's action, then load.
 */
#include "shell/loaders.h"

#include <string>
#include <utility>

#include "platform/runtime/entity.h"
#include "platform/runtime/game_context.h"
#include "platform/runtime/registry.h"
#include "shell/resultbutton.h"
#include "shell/tokens.h"
#include "shell/ui.h"

namespace game {

template <std::size_t Row>
void scene_loader<Row>::LoadingNewScene() {
  // The && keeps free loaders from touching the token store. A failed payment returns before any
  // side effect.
  if (row.paying && !spend_token(rt().store(), playtoken)) return;
  switch (row.action) {
    case before_load::nothing:
      break;
    case before_load::lower_result:
      shared<resultbutton_state>().result = false;
      break;
    case before_load::loading_text:
      set_label(*this, uiText, "Loading\u2026");
      break;
  }
  // Copy the name first: the active scene's name changes when it loads.
  std::string scene = row.scene.empty() ? rt().scene_name() : std::string(row.scene);
  rt().load_scene(scene);
}

namespace {

template <std::size_t Row>
engine::class_info loader_class() {
  using L = scene_loader<Row>;
  engine::class_def<L> def{std::string(L::row.cls)};
  // A field is registered only for the rows that use it.
  if (L::row.paying) def.field("playtoken", &L::playtoken);
  if (L::row.action == before_load::loading_text) def.setting("uiText", &L::uiText);
  def.op("LoadingNewScene", &L::LoadingNewScene);
  return def.build();
}

template <std::size_t... Rows>
void add_loaders(engine::registry& r, std::index_sequence<Rows...>) {
  (r.add(loader_class<Rows>()), ...);
}

}  // namespace

void register_loaders(engine::registry& r) {
  // The indices come from the table's size, so a new row is registered without a change here.
  add_loaders(r, std::make_index_sequence<loader_table.size()>{});
}

}  // namespace game
