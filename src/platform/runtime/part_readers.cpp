/*
 * Turns the values under an entity's keys in scene data into fields of an entity_def. A caller
 * looks a key up in one table and runs the reader it finds, which writes straight into the
 * definition. Plain keys and the colliders have readers written out here; every part in
 * entity_parts() shares one generic reader driven by its schema. Faults go to the typed_reader
 * with the JSON path of the value, and reading carries on with the next key.
 */
#include "platform/runtime/part_readers.h"

#include <algorithm>

#include "platform/runtime/part_schema.h"

namespace engine {

namespace {

// One field of a part's object, by its kind; a fault is reported and the
// field keeps its default.
void read_field(typed_reader& r, const part_field& f, const json& x, const std::string& q,
                void* part) {
  // The setter takes its value out of the variant by exact type, so each case must declare v as
  // the type the field holds: an int handed to a float field would throw std::bad_variant_access.
  auto take = [&](part_value v) { f.set(part, std::move(v)); };
  switch (f.kind) {
    case part_kind::number: {
      float v = 0.0f;
      if (r.rd_number(x, q, v)) take(v);
      return;
    }
    case part_kind::integer: {
      int v = 0;
      if (r.rd_int(x, q, v)) take(v);
      return;
    }
    case part_kind::boolean: {
      bool v = false;
      if (r.rd_bool(x, q, v)) take(v);
      return;
    }
    case part_kind::text:
    case part_kind::binding: {
      std::string v;
      if (!r.rd_string(x, q, v)) return;
      // An empty binding is stored without being handed on as an operation name. This must come
      // before the move below, which empties v.
      if (f.kind == part_kind::binding && !v.empty()) r.binding(v, q, nullptr);
      return take(std::move(v));
    }
    case part_kind::pair: {
      vec2 v;
      if (r.rd_vec2(x, q, v)) take(v);
      return;
    }
    case part_kind::colour: {
      rgba v;
      if (r.rd_color(x, q, v)) take(v);
      return;
    }
    case part_kind::word: {
      int v = 0;
      if (r.rd_word(x, q, f.key, f.words, v)) take(v);
      return;
    }
  }
}

// A part's object: the part is set (with defaults for the keys not given)
// when it is an object at all.
void read_part(const part_schema& s, typed_reader& r, const json& v, const std::string& p,
               entity_def& out) {
  if (!r.expect_object(v, p)) return;
  // Made only once v is known to be an object, because make replaces any part already there with
  // defaults.
  void* part = s.make(out);
  std::vector<std::string> given;
  for (auto& [k, x] : v.items()) {
    const std::string q = p + "/" + escape_key(k), key = k;
    auto f = std::find_if(s.fields.begin(), s.fields.end(),
                          [&key](const part_field& f) { return f.key == key; });
    if (f == s.fields.end()) {
      r.unknown(q, k);
      continue;
    }
    read_field(r, *f, x, q, part);
    // Keys whose value failed to read are listed too, so finish learns what was written, not what
    // was accepted.
    given.push_back(k);
  }
  if (s.finish) s.finish(part, given);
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
        // Keys arrive in alphabetical order, so with both present "circle" is read after "box" and
        // decides the form. A circle of 0.5 gives size (0.5, 0.5).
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
    // Raised only when neither key is there; a key with a bad value doesn't get this second
    // message.
    if (!form && !v[i].contains("box") && !v[i].contains("circle"))
      r.error(cp, "a collider needs \"box\" or \"circle\"");
    out.colliders.push_back(c);
  }
}

}  // namespace

const part_reader* find_part_reader(const std::string& key) {
  // Built on the first call and never changed after, so the returned pointers stay good.
  static const std::vector<part_reader> table = [] {
    std::vector<part_reader> t{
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
        {"colliders", read_colliders},
    };
    // Each reader keeps a reference to its schema, so the entity_parts() vector must outlive this
    // table and not reallocate.
    for (const part_schema& s : entity_parts())
      t.push_back({s.key, [&s](typed_reader& r, const json& v, const std::string& p,
                               entity_def& e) { read_part(s, r, v, p, e); }});
    return t;
  }();
  for (const part_reader& p : table)
    if (key == p.key) return &p;
  return nullptr;
}

}  // namespace engine
