// Keyboard and controller focus among the buttons on the canvas: arrows (or
// the D-pad and stick) move it to the nearest button that way, Tab to the
// next in scene order, round again; Return (or A) presses the focused one.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/entity.h"

namespace engine {

// A shown, pressable button on the canvas that is not being removed.
bool focusable(entity& e);

// A shown panel (an opaque canvas shape with no button of its own, not the
// button's parent) is drawn over the button and lies over its centre: a
// modal panel (pause, result, how-to, a dialog) hides what is behind it from
// the keys.
bool covered(const std::vector<entity*>& order, entity& button);

// Whether `key` moves the focus ("Up", "Down", "Left", "Right", "Tab").
bool moves_focus(const std::string& key);

// Where the focus goes from `from` for `key`, among the uncovered buttons of
// `order` (the live entities in scene order). From nowhere, any move goes to the first
// focusable button; an arrow with nothing that way stays put. Null when
// there is nothing to focus.
entity* next_focus(const std::vector<entity*>& order, entity* from, const std::string& key);

}  // namespace engine
