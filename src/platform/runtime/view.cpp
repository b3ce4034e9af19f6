// What the presenter draws, where canvas entities sit, and whether a world
// entity is on screen.
#include <algorithm>
#include <cmath>

#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_impl.h"

namespace engine {

canvas_box canvas_rect(const entity& e) {
  canvas_box parent{{0.0f, 0.0f}, {canvas_width, canvas_height}};
  if (entity* p = e.parent(); p && p->on_canvas()) parent = canvas_rect(*p);
  const ui_rect* r = e.ui();
  if (!r) return parent;
  vec2 c{parent.top_left.x + r->anchor.x * parent.size.x + r->offset.x,
         parent.top_left.y + r->anchor.y * parent.size.y + r->offset.y};
  return {{c.x - r->size.x * 0.5f, c.y - r->size.y * 0.5f}, r->size};
}

namespace {

// Whether a box of half size (hw, hh) at `center` reaches the camera's view.
bool reaches_view(const camera& cam, vec2 center, float hw, float hh) {
  const float cw = cam.half_height * canvas_width / canvas_height, ch = cam.half_height;
  return std::abs(center.x - cam.center.x) <= cw + hw &&
         std::abs(center.y - cam.center.y) <= ch + hh;
}

constexpr float focus_rim = 6.0f;  // reference pixels
constexpr rgba focus_color{1.0f, 0.82f, 0.2f, 1.0f};

// A world entity drawn only as a sprite or shape, whose turned box cannot
// reach the camera's view from `center`. Text, sliders and buttons have no
// size of their own here, so an entity with any of them is always drawn.
bool outside_camera(const entity_def& d, vec2 center, vec2 scale, const camera& cam) {
  if (d.label || d.slider || d.button || (!d.sprite && !d.shape)) return false;
  vec2 size;
  if (d.sprite) size = d.sprite->size;
  if (d.shape) size = {std::max(size.x, d.shape->size.x), std::max(size.y, d.shape->size.y)};
  const float reach =
      0.5f * std::hypot(size.x * scale.x, size.y * scale.y);  // however it is turned
  return !reaches_view(cam, center, reach, reach);
}

}  // namespace

bool entity::visible_on_screen() const {
  if (on_canvas()) return true;
  vec2 size;
  if (def_.sprite)
    size = def_.sprite->size;
  else if (def_.shape)
    size = def_.shape->size;
  else
    return false;
  world_transform t = runtime::impl::transform_of(*this);
  return reaches_view(runtime_->scene().camera, t.position, std::abs(size.x * t.scale.x) * 0.5f,
                      std::abs(size.y * t.scale.y) * 0.5f);
}

vec2 runtime::impl::drawn_at(const runtime& rt, const entity& e) {
  const vec2 here = transform_of(e).position;
  for (const entity* x = &e; x; x = x->parent()) {
    const slot& s = rt.impl_->entities.slot_of(*x);
    if (!s.owns_body) continue;
    if (!s.blend) return here;
    const vec2 now = transform_of(*x).position;
    const float behind =
        1.0f - std::clamp(static_cast<float>(rt.impl_->accumulator / fixed_step), 0.0f, 1.0f);
    return {here.x + (s.drawn_from.x - now.x) * behind, here.y + (s.drawn_from.y - now.y) * behind};
  }
  return here;
}

vec2 runtime::drawn_position(const entity& e) const { return impl::drawn_at(*this, e); }

frame_view runtime::view() const {
  const entity* focus = focused();
  frame_view v;
  const scene_settings& settings = impl_->scenes.settings();
  v.camera = settings.camera;
  v.background = settings.background;
  struct keyed {
    draw_item item;
    std::uint64_t order;
    int part;  // keeps an entity's shape under its label
  };
  std::vector<keyed> world, canvas;
  for (entity* e : impl_->entities.order) {
    if (!e->active()) continue;
    bool on = e->on_canvas();
    std::vector<keyed>& out = on ? canvas : world;
    vec2 center;
    float rotation = 0.0f;
    vec2 scale{1.0f, 1.0f};
    vec2 rect_size;
    if (on) {
      canvas_box b = canvas_rect(*e);
      center = b.center();
      rect_size = b.size;
    } else {
      world_transform t = impl::transform_of(*e);
      center = impl::drawn_at(*this, *e);
      rotation = t.rotation;
      scale = t.scale;
      if (outside_camera(e->def_, center, scale, v.camera)) continue;
    }
    auto base = [&](draw_item::what kind, vec2 size, int layer, int order) {
      draw_item d;
      d.kind = kind;
      d.canvas = on;
      d.center = center;
      d.size = {size.x * scale.x, size.y * scale.y};
      d.rotation = rotation;
      d.layer = layer;
      d.order = order;
      return d;
    };
    if (e->def_.sprite) {
      draw_item d = base(draw_item::what::sprite, e->def_.sprite->size, e->def_.sprite->layer,
                         e->def_.sprite->order);
      d.color = e->def_.sprite->color;
      d.art = e->def_.sprite->art;
      out.push_back({d, e->order_, 0});
    }
    if (e->def_.shape || e->def_.button) {
      // A button is drawn as a panel in its normal, pressed or disabled colour.
      engine::shape s = e->def_.shape ? *e->def_.shape : engine::shape{};
      if (!e->def_.shape) {
        s.form = shape::kind::panel;
        s.size = on ? rect_size : vec2{1.0f, 1.0f};
        s.layer = e->def_.label ? e->def_.label->layer : 0;
      }
      draw_item d = base(draw_item::what::shape, s.size, s.layer, s.order);
      d.form = s.form;
      d.corner = s.corner;
      d.color = s.color;
      if (e->def_.button) {
        const button& b = *e->def_.button;
        d.color = !b.pressable ? b.disabled : e->button_held_ ? b.pressed : b.normal;
      }
      if (e == focus) {
        // The focus ring: a bright rim just under the button.
        draw_item ring = d;
        ring.form = shape::kind::panel;
        ring.size = {d.size.x + 2.0f * focus_rim, d.size.y + 2.0f * focus_rim};
        ring.corner = d.corner + focus_rim;
        ring.color = focus_color;
        out.push_back({ring, e->order_, -1});
      }
      out.push_back({d, e->order_, 1});
    }
    if (e->def_.slider) {
      const slider& s = *e->def_.slider;
      draw_item d = base(draw_item::what::slider, on ? rect_size : vec2{1.0f, 1.0f}, 0, 0);
      float span = s.max - s.min;
      d.fraction = span != 0.0f ? std::clamp((s.value - s.min) / span, 0.0f, 1.0f) : 0.0f;
      out.push_back({d, e->order_, 2});
    }
    if (e->def_.label) {
      const label& l = *e->def_.label;
      draw_item d =
          base(draw_item::what::label, on ? rect_size : vec2{0.0f, 0.0f}, l.layer, l.order);
      d.color = l.color;
      d.text = l.text;
      d.text_size = l.size;  // reference pixels on the canvas, scene units in the world
      d.outline = l.outline;
      d.alignment = l.alignment;
      out.push_back({d, e->order_, 3});
    }
  }
  auto less = [](const keyed& a, const keyed& b) {
    if (a.item.layer != b.item.layer) return a.item.layer < b.item.layer;
    if (a.item.order != b.item.order) return a.item.order < b.item.order;
    if (a.order != b.order) return a.order < b.order;
    return a.part < b.part;
  };
  // The order is total (an entity's parts differ, entities' orders differ),
  // so last frame's permutation, when it still sorts this frame's items, is
  // the one a fresh sort would give: checking it costs one pass.
  auto place = [&](std::vector<keyed>& items, std::vector<std::uint32_t>& order) {
    auto sorted_by = [&](const std::vector<std::uint32_t>& perm) {
      for (std::size_t i = 1; i < perm.size(); ++i)
        if (less(items[perm[i]], items[perm[i - 1]])) return false;
      return true;
    };
    if (order.size() != items.size() || !sorted_by(order)) {
      order.resize(items.size());
      for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [&](std::uint32_t a, std::uint32_t b) { return less(items[a], items[b]); });
    }
    for (std::uint32_t i : order) v.items.push_back(std::move(items[i].item));
  };
  v.items.reserve(world.size() + canvas.size());
  place(world, impl_->drawn.world_order);
  place(canvas, impl_->drawn.canvas_order);
  return v;
}

}  // namespace engine
