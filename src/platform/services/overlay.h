// What a local service puts on screen over the game (the advert, the rating
// dialog, the ranking board): drawn as canvas items after the scene, and
// given the pointer while it is up.
#pragma once

#include <string>

#include "platform/runtime/frame_view.h"
#include "platform/runtime/input.h"

namespace engine {

class service_overlay {
 public:
  virtual ~service_overlay() = default;
  // Real time passes (the advert's countdown runs even on a frozen game clock).
  virtual void tick(double /*real_seconds*/) {}
  // Up on screen: it is drawn and takes the pointer from the game.
  virtual bool active() const = 0;
  virtual void draw(frame_view& view) const = 0;
  virtual void handle(const input_events& ev) = 0;
};

// A rectangle of the 1280x720 canvas, top-left and size in reference pixels.
struct screen_rect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool contains(vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Small drawing helpers shared by the overlays; everything lands on a layer
// above any scene's canvas.
namespace overlay_draw {
void panel(frame_view& view, screen_rect r, rgba color, float corner = 16.0f);
void text(frame_view& view, screen_rect r, const std::string& s, float size,
          rgba color = {1, 1, 1, 1}, text_align align = text_align::center);
void button(frame_view& view, screen_rect r, const std::string& caption, bool enabled = true);
void picture(frame_view& view, screen_rect r, const std::string& art);
}  // namespace overlay_draw

}  // namespace engine
