#include "platform/runtime/focus.h"

#include <cmath>
#include <limits>

namespace engine {

bool focusable(entity& e) {
  return e.on_canvas() && e.active() && !e.removing() && e.button() && e.button()->pressable;
}

namespace {

// Where a canvas item stands in the drawing order: layer, order, then scene
// order. A button without a shape of its own is drawn at its label's layer.
struct draw_key {
  int layer, order;
  std::size_t at;
  bool operator>(const draw_key& o) const {
    if (layer != o.layer) return layer > o.layer;
    if (order != o.order) return order > o.order;
    return at > o.at;
  }
};

draw_key button_key(entity& e, std::size_t at) {
  if (const shape* s = e.shape()) return {s->layer, s->order, at};
  return {e.label() ? e.label()->layer : 0, 0, at};
}

}  // namespace

bool covered(const std::vector<entity*>& order, entity& button) {
  std::size_t at = order.size();
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == &button) at = i;
  if (at == order.size()) return false;
  const draw_key mine = button_key(button, at);
  const vec2 c = canvas_rect(button).center();
  for (std::size_t i = 0; i < order.size(); ++i) {
    entity* e = order[i];
    if (e == &button || !e->on_canvas() || !e->shape() || e->button() || !e->active() ||
        e->removing())
      continue;
    if (e->shape()->color.a < 0.5f) continue;  // a tint, not a panel
    if (!(draw_key{e->shape()->layer, e->shape()->order, i} > mine))
      continue;  // drawn under the button
    bool ancestor = false;
    for (entity* p = button.parent(); p && !ancestor; p = p->parent()) ancestor = p == e;
    if (!ancestor && canvas_rect(*e).contains(c)) return true;
  }
  return false;
}

bool moves_focus(const std::string& key) {
  return key == "Up" || key == "Down" || key == "Left" || key == "Right" || key == "Tab";
}

entity* next_focus(const std::vector<entity*>& order, entity* from, const std::string& key) {
  std::vector<entity*> all;
  for (entity* e : order)
    if (focusable(*e) && !covered(order, *e)) all.push_back(e);
  if (all.empty()) return nullptr;
  std::size_t at = all.size();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] == from) at = i;
  if (at == all.size()) return all.front();
  if (key == "Tab") return all[(at + 1) % all.size()];

  // The nearest button whose centre lies that way, within 60 degrees either
  // side of it; a button off to the side counts as farther than one ahead.
  const vec2 here = canvas_rect(*from).center();
  const vec2 way = key == "Up"     ? vec2{0, -1}
                   : key == "Down" ? vec2{0, 1}
                   : key == "Left" ? vec2{-1, 0}
                                   : vec2{1, 0};
  entity* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (entity* e : all) {
    if (e == from) continue;
    const vec2 c = canvas_rect(*e).center();
    const float dx = c.x - here.x, dy = c.y - here.y;
    const float ahead = dx * way.x + dy * way.y;
    const float aside = std::fabs(dx * way.y - dy * way.x);
    if (ahead <= 0.5f || aside > ahead * 1.75f) continue;
    const float score = ahead + 2.0f * aside;
    if (score < best_score) best_score = score, best = e;
  }
  return best ? best : from;
}

}  // namespace engine
