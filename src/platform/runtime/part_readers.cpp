#include "platform/runtime/part_readers.h"

#include <array>

namespace engine {

namespace {

void read_ui(typed_reader& r, const json& v, const std::string& p, entity_def& out) {
  ui_rect rect;
  if (!r.each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
        if (k == "anchor")
          r.rd_vec2(x, q, rect.anchor);
        else if (k == "offset")
          r.rd_vec2(x, q, rect.offset);
        else if (k == "size")
          r.rd_vec2(x, q, rect.size);
        else if (k == "settle")
          r.rd_number(x, q, rect.settle);
        else
          r.unknown(q, k);
      }))
    return;
  out.ui = rect;
}
void read_sprite(typed_reader& r, const json& v, const std::string& p, entity_def& out) {
  sprite s;
  if (!r.each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
        if (k == "art")
          r.rd_string(x, q, s.art);
        else if (k == "size")
          r.rd_vec2(x, q, s.size);
        else if (k == "color")
          r.rd_color(x, q, s.color);
        else if (k == "layer")
          r.rd_int(x, q, s.layer);
        else if (k == "order")
          r.rd_int(x, q, s.order);
        else
          r.unknown(q, k);
      }))
    return;
  out.sprite = s;
}
void read_shape(typed_reader& r, const json& v, const std::string& p, entity_def& out) {
  shape s;
  if (!r.each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
        using kind = shape::kind;
        if (k == "form")
          r.rd_word(x, q, "form",
                    {{"rect", kind::rect}, {"circle", kind::circle}, {"panel", kind::panel}},
                    s.form);
        else if (k == "size")
          r.rd_vec2(x, q, s.size);
        else if (k == "color")
          r.rd_color(x, q, s.color);
        else if (k == "corner")
          r.rd_number(x, q, s.corner);
        else if (k == "layer")
          r.rd_int(x, q, s.layer);
        else if (k == "order")
          r.rd_int(x, q, s.order);
        else
          r.unknown(q, k);
      }))
    return;
  out.shape = s;
}
void read_label(typed_reader& r, const json& v, const std::string& p, entity_def& out) {
  label l;
  if (!r.each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
        using align = label::align;
        if (k == "text")
          r.rd_string(x, q, l.text);
        else if (k == "size")
          r.rd_number(x, q, l.size);
        else if (k == "color")
          r.rd_color(x, q, l.color);
        else if (k == "outline")
          r.rd_color(x, q, l.outline);
        else if (k == "layer")
          r.rd_int(x, q, l.layer);
        else if (k == "order")
          r.rd_int(x, q, l.order);
        else if (k == "align")
          r.rd_word(x, q, "align",
                    {{"left", align::left}, {"center", align::center}, {"right", align::right}},
                    l.alignment);
        else
          r.unknown(q, k);
      }))
    return;
  out.label = l;
}
void read_button(typed_reader& r, const json& v, const std::string& p, entity_def& out) {
  button b;
  bool pressed_given = false;
  if (!r.each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
        if (k == "op") {
          if (r.rd_string(x, q, b.binding) && !b.binding.empty()) r.binding(b.binding, q, nullptr);
        } else if (k == "key")
          r.rd_string(x, q, b.key);
        else if (k == "pressable")
          r.rd_bool(x, q, b.pressable);
        else if (k == "color")
          r.rd_color(x, q, b.normal);
        else if (k == "pressed")
          pressed_given = r.rd_color(x, q, b.pressed);
        else if (k == "disabled")
          r.rd_color(x, q, b.disabled);
        else
          r.unknown(q, k);
      }))
    return;
  if (!pressed_given && v.contains("color"))
    b.pressed = {b.normal.r * 0.65f, b.normal.g * 0.65f, b.normal.b * 0.65f, b.normal.a};
  out.button = b;
}
void read_slider(typed_reader& r, const json& v, const std::string& p, entity_def& out) {
  slider s;
  if (!r.each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
        if (k == "min")
          r.rd_number(x, q, s.min);
        else if (k == "max")
          r.rd_number(x, q, s.max);
        else if (k == "value")
          r.rd_number(x, q, s.value);
        else
          r.unknown(q, k);
      }))
    return;
  out.slider = s;
}
void read_body(typed_reader& r, const json& v, const std::string& p, entity_def& out) {
  body_def b;
  if (!r.each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
        using kind = body_def::kind;
        if (k == "type")
          r.rd_word(x, q, "type",
                    {{"dynamic", kind::dynamic_body},
                     {"kinematic", kind::kinematic_body},
                     {"static", kind::static_body}},
                    b.type);
        else if (k == "gravity_scale")
          r.rd_number(x, q, b.gravity_scale);
        else if (k == "mass")
          r.rd_number(x, q, b.mass);
        else if (k == "fixed_rotation")
          r.rd_bool(x, q, b.fixed_rotation);
        else if (k == "linear_damping")
          r.rd_number(x, q, b.linear_damping);
        else
          r.unknown(q, k);
      }))
    return;
  out.body = b;
}
void read_colliders(typed_reader& r, const json& v, const std::string& p, entity_def& out) {
  if (!v.is_array()) return r.error(p, "expected an array of colliders");
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string cp = p + "/" + std::to_string(i);
    if (!r.expect_object(v[i], cp)) continue;
    collider_def c;
    bool form = false;
    for (auto& [k, x] : v[i].items()) {
      std::string q = cp + "/" + escape_key(k);
      if (k == "box") {
        form = r.rd_vec2(x, q, c.size);
        c.form = collider_def::kind::box;
      } else if (k == "circle") {
        form = r.rd_number(x, q, c.size.x);
        c.size.y = c.size.x;
        c.form = collider_def::kind::circle;
      } else if (k == "offset")
        r.rd_vec2(x, q, c.offset);
      else if (k == "sensor")
        r.rd_bool(x, q, c.sensor);
      else if (k == "friction")
        r.rd_number(x, q, c.friction);
      else if (k == "restitution")
        r.rd_number(x, q, c.restitution);
      else
        r.unknown(q, k);
    }
    if (!form && !v[i].contains("box") && !v[i].contains("circle"))
      r.error(cp, "a collider needs \"box\" or \"circle\"");
    out.colliders.push_back(c);
  }
}

}  // namespace

const part_reader* find_part_reader(const std::string& key) {
  // Each part's reader: the keys of the part's object; the part is set (with
  // defaults for the keys not given) when it is an object at all.
  static const std::array<part_reader, 14> table{{
      {"name", [](typed_reader& r, const json& v, const std::string& p,
                  entity_def& e) { r.rd_string(v, p, e.name); }},
      {"tag", [](typed_reader& r, const json& v, const std::string& p,
                 entity_def& e) { r.rd_string(v, p, e.tag); }},
      {"shown", [](typed_reader& r, const json& v, const std::string& p,
                   entity_def& e) { r.rd_bool(v, p, e.shown); }},
      {"position", [](typed_reader& r, const json& v, const std::string& p,
                      entity_def& e) { r.rd_vec2(v, p, e.position); }},
      {"rotation", [](typed_reader& r, const json& v, const std::string& p,
                      entity_def& e) { r.rd_number(v, p, e.rotation); }},
      {"scale", [](typed_reader& r, const json& v, const std::string& p,
                   entity_def& e) { r.rd_vec2(v, p, e.scale); }},
      {"ui", read_ui},
      {"sprite", read_sprite},
      {"shape", read_shape},
      {"label", read_label},
      {"button", read_button},
      {"slider", read_slider},
      {"body", read_body},
      {"colliders", read_colliders},
  }};
  for (const part_reader& p : table)
    if (key == p.key) return &p;
  return nullptr;
}

}  // namespace engine
