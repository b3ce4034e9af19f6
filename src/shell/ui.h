// Small helpers for components that drive labels and panels named by their
// scene settings; a missing or removed entity is skipped.
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/entity.h"

namespace game {

inline void set_label(const engine::component& c, engine::entity_handle h,
                      const std::string& text) {
  if (engine::entity* e = c.resolve(h)) e->set_text(text);
}

inline void show_entity(const engine::component& c, engine::entity_handle h, bool on) {
  if (engine::entity* e = c.resolve(h)) e->show(on);
}

}  // namespace game
