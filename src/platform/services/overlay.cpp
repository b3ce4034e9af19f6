/*
 * Turns top-left rectangles into draw items and appends them to the frame's list. Each item goes
 * through item(), which fixes the layer and canvas flag they share; panels get order 0, pictures 1
 * and text 2.
 */
#include "platform/services/overlay.h"

namespace engine::overlay_draw {

namespace {

constexpr int overlay_layer = 1000;

draw_item item(draw_item::what kind, screen_rect r, int order) {
  draw_item d;
  d.kind = kind;
  d.canvas = true;
  // Draw items are placed by their middle: a box at 380, 200 of 520 by 300 has its centre at 640,
  // 350.
  d.center = {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
  d.size = {r.w, r.h};
  d.layer = overlay_layer;
  d.order = order;
  return d;
}

}  // namespace

void panel(frame_view& view, screen_rect r, rgba color, float corner) {
  draw_item d = item(draw_item::what::shape, r, 0);
  d.form = shape_form::panel;
  d.corner = corner;
  d.color = color;
  view.items.push_back(d);
}

void text(frame_view& view, screen_rect r, const std::string& s, float size, rgba color,
          text_align align) {
  draw_item d = item(draw_item::what::label, r, 2);
  d.text = s;
  d.text_size = size;
  d.color = color;
  d.alignment = align;
  view.items.push_back(d);
}

void button(frame_view& view, screen_rect r, const std::string& caption, bool enabled) {
  panel(view, r, enabled ? rgba{0.25f, 0.45f, 0.85f, 1.0f} : rgba{0.45f, 0.45f, 0.45f, 1.0f},
        12.0f);
  // The caption scales with the button, so a height of 56 gives text of size 28.
  text(view, r, caption, r.h * 0.5f);
}

void picture(frame_view& view, screen_rect r, const std::string& art) {
  draw_item d = item(draw_item::what::sprite, r, 1);
  d.art = art;
  view.items.push_back(d);
}

}  // namespace engine::overlay_draw
