/*
 * Turns SDL controller events into key names in input_events. handle opens a pad when its device
 * is added and keeps it in pads_ under its joystick instance id, which later removal and axis
 * events look up. Buttons map straight to a key, while stick remembers the direction held on each
 * axis so that only a change of direction adds key events.
 */
#include "platform/present/gamepads.h"

namespace engine {

namespace {

// The stick counts as pushed past half way and as let go below a quarter,
// so a stick resting near the line does not chatter.
constexpr int push_at = 16384;
constexpr int release_at = 8192;

const char* key_of(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "Up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "Down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "Left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "Right";
    case SDL_CONTROLLER_BUTTON_A:
      return "Return";
    case SDL_CONTROLLER_BUTTON_B:
      return "Escape";
    case SDL_CONTROLLER_BUTTON_X:
      return "Space";
    case SDL_CONTROLLER_BUTTON_START:
      return "Pause";
    default:
      return nullptr;
  }
}

void press(input_events& ev, const char* key, bool down) {
  (down ? ev.keys_down : ev.keys_up).push_back(key);
}

}  // namespace

// Emptying the map lets this run twice, as when the destructor follows an explicit call, without
// closing a controller again.
void gamepads::close() {
  for (auto& [_, p] : pads_) SDL_GameControllerClose(p.controller);
  pads_.clear();
}

bool gamepads::handle(const SDL_Event& e, input_events& ev) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
      if (!c) {
        if (log_) log_(std::string("controller: cannot open a controller: ") + SDL_GetError());
        return true;
      }
      // The added event carries a device index, unlike the removed and axis events, which carry
      // the instance id, so the id is asked for here.
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
      if (pads_.count(id)) {
        // SDL counts opens, so this gives back only the second one and the stored pointer stays
        // valid.
        SDL_GameControllerClose(c);  // already open: SDL also announces those present at start
        return true;
      }
      pads_[id].controller = c;
      const char* name = SDL_GameControllerName(c);
      if (log_) log_(std::string("controller: ") + (name ? name : "a controller") + " connected");
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = pads_.find(e.cdevice.which);
      if (it == pads_.end()) return true;
      // A stick held when the controller went lets go of its keys.
      stick(it->second, false, 0, ev);
      stick(it->second, true, 0, ev);
      SDL_GameControllerClose(it->second.controller);
      pads_.erase(it);
      if (log_) log_("controller: disconnected");
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      const char* key = key_of(e.cbutton.button);
      if (!key) return true;
      press(ev, key, down);
      if (down && e.cbutton.button == SDL_CONTROLLER_BUTTON_B) ev.back = true;
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto it = pads_.find(e.caxis.which);
      if (it == pads_.end()) return true;
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick(it->second, false, e.caxis.value, ev);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick(it->second, true, e.caxis.value, ev);
      return true;
    }
    default:
      return false;
  }
}

// Each axis holds -1, 0 or 1. From rest, 17000 presses the positive key; 10000 then keeps it, as
// it is not below release_at, and 8000 releases it. Multiplying by held makes one test serve both
// directions: at held 1, -20000 gives a negative product, so the positive key is released and the
// negative one pressed in the same call.
void gamepads::stick(pad& p, bool vertical, Sint16 value, input_events& ev) {
  int& held = vertical ? p.stick_y : p.stick_x;
  const int v = value;
  const int pushed = v >= push_at ? 1 : v <= -push_at ? -1 : 0;
  int now = held;
  if (held == 0)
    now = pushed;
  else if (v * held < release_at)
    now = pushed;  // let go, or across to the other side
  if (now == held) return;
  const char* negative = vertical ? "Up" : "Left";  // the stick's y grows downward
  const char* positive = vertical ? "Down" : "Right";
  if (held != 0) press(ev, held > 0 ? positive : negative, false);
  held = now;
  if (held != 0) press(ev, held > 0 ? positive : negative, true);
}

}  // namespace engine
