// The schema of every entity part: its keys in scene data, their kinds and
// which of them the state hash carries.
#include <algorithm>

#include "platform/runtime/part_schema.h"

namespace engine {

namespace {

// Exact, case-sensitive match; an empty list gives false. Comparing through std::string matches
// the characters, not the pointer.
bool has(const std::vector<std::string>& given, const char* key) {
  return std::find(given.begin(), given.end(), key) != given.end();
}

}  // namespace

// The table is built on the first call and shared by every later one, so the returned reference
// stays good until the program's static objects are destroyed.
const std::vector<part_schema>& entity_parts() {
  // A function-local static is initialised once, even if threads race to the first call, and no
  // part of the table depends on the start-up order of other files.
  static const std::vector<part_schema> parts = [] {
    std::vector<part_schema> p;
    // Names no hash_as and flags no field, unlike the sprite below.
    p.push_back(part_table<ui_rect>("ui", &entity_def::ui)
                    .field("anchor", &ui_rect::anchor)
                    .field("offset", &ui_rect::offset)
                    .field("size", &ui_rect::size)
                    .field("settle", &ui_rect::settle)
                    .build());
    // The name passed to hash_as is separate from the scene key, though here both are the same
    // word.
    p.push_back(part_table<sprite>("sprite", &entity_def::sprite)
                    .hash_as("sprite")
                    .field("art", &sprite::art, true)
                    .field("size", &sprite::size)
                    .field("color", &sprite::color, true)
                    .field("layer", &sprite::layer)
                    .field("order", &sprite::order)
                    .build());
    p.push_back(part_table<shape>("shape", &entity_def::shape)
                    .hash_as("shape")
                    .word("form", &shape::form, {"rect", "circle", "panel"})
                    .field("size", &shape::size)
                    .field("color", &shape::color, true)
                    .field("corner", &shape::corner)
                    .field("layer", &shape::layer)
                    .field("order", &shape::order)
                    .build());
    // Scenes say "label" while the hash name is "text", which is also the key of one of its
    // fields. The key "align" fills the member alignment.
    p.push_back(part_table<label>("label", &entity_def::label)
                    .hash_as("text")
                    .field("text", &label::text, true)
                    .field("size", &label::size)
                    .field("color", &label::color)
                    .field("outline", &label::outline)
                    .field("layer", &label::layer)
                    .field("order", &label::order)
                    .word("align", &label::alignment, {"left", "center", "right"})
                    .build());
    // Keys and members differ here: "op" fills binding and "color" fills normal. The step at the
    // end looks keys up by their scene spelling, so renaming "color" or "pressed" means changing
    // it there too.
    p.push_back(part_table<button>("button", &entity_def::button)
                    .hash_as("pressable")
                    .binding("op", &button::binding)
                    .field("key", &button::key)
                    .field("pressable", &button::pressable, true)
                    .field("color", &button::normal)
                    .field("pressed", &button::pressed)
                    .field("disabled", &button::disabled)
                    // Without its own pressed colour, a coloured button darkens when pressed.
                    .then([](button& b, const std::vector<std::string>& given) {
                      // Tests which keys were given, not the colour values, so an explicit
                      // "pressed" is kept even if it equals a default. With neither key given,
                      // pressed stays as it was. For example, a color of {1, 0.5, 0, 1} alone
                      // gives a pressed colour of {0.65, 0.325, 0, 1}: alpha is not scaled.
                      if (has(given, "color") && !has(given, "pressed"))
                        b.pressed = {b.normal.r * 0.65f, b.normal.g * 0.65f, b.normal.b * 0.65f,
                                     b.normal.a};
                    })
                    .build());
    p.push_back(part_table<slider>("slider", &entity_def::slider)
                    .hash_as("slider")
                    .field("min", &slider::min)
                    .field("max", &slider::max)
                    .field("value", &slider::value, true)
                    .build());
    // Like "ui", it has no hash name and no flagged field.
    p.push_back(part_table<body_def>("body", &entity_def::body)
                    .word("type", &body_def::type, {"dynamic", "kinematic", "static"})
                    .field("gravity_scale", &body_def::gravity_scale)
                    .field("mass", &body_def::mass)
                    .field("fixed_rotation", &body_def::fixed_rotation)
                    .field("linear_damping", &body_def::linear_damping)
                    .build());
    return p;
  }();
  return parts;
}

}  // namespace engine
