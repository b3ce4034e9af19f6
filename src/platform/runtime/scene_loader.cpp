// Scene and template files: parsing, `extends`, validation of every key,
// class, field, reference and binding, and the blueprints built from them.
#include "platform/runtime/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// A JSON number a float can hold; larger ones would turn into infinity
// (or worse) on the way to a body or a transform.
bool is_float(const json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  return d >= -std::numeric_limits<float>::max() && d <= std::numeric_limits<float>::max();
}

// A JSON integer a 32-bit int can hold.
bool is_int32(const json& v) {
  return v.is_number_integer() && v.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
         v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
}

// A reference by name: `mark` ('@' entity, '#' template) and at least one
// more character.
bool is_ref(const json& v, char mark) {
  return v.is_string() && v.get<std::string>().size() >= 2 && v.get<std::string>()[0] == mark;
}

// A template entry: an object with a text "name".
bool is_named_template(const json& t) { return t.is_object() && t.contains("name") && t["name"].is_string(); }

// The line (from 1) that the character at `offset` stands on.
int line_at(const std::string& text, std::size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// Follows segs[1..] down the children of `e`, adding each child's index to
// `path`; false (and `path` partly extended) when a name is missing.
template <class Entity>
bool descend(Entity*& e, const std::vector<std::string>& segs, std::vector<int>& path) {
  for (std::size_t s = 1; s < segs.size(); ++s) {
    bool found = false;
    for (std::size_t c = 0; c < e->children.size(); ++c)
      if (e->children[c].def.name == segs[s]) {
        path.push_back(static_cast<int>(c));
        e = &e->children[c];
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

std::string escape_key(const std::string& k) {
  std::string out;
  for (char c : k) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

// Maps the JSON path of every value in a (valid) text to the line it starts on,
// so errors can name a line without a second parser.
class line_scanner {
 public:
  line_scanner(const std::string& t, std::map<std::string, int>& out) : t_(t), out_(out) {}
  void run() {
    if (t_.rfind("\xEF\xBB\xBF", 0) == 0) i_ = 3;  // a byte-order mark
    skip();
    value("", 0);
  }

 private:
  void skip() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) {
      if (t_[i_] == '\n') ++line_;
      ++i_;
    }
  }
  std::string str() {
    std::string s;
    ++i_;  // opening quote
    while (i_ < t_.size() && t_[i_] != '"') {
      if (t_[i_] == '\\' && i_ + 1 < t_.size()) {
        ++i_;
        char c = t_[i_];
        s += c == 'n' ? '\n' : c == 't' ? '\t' : c;  // enough for key names
      } else {
        s += t_[i_];
      }
      ++i_;
    }
    ++i_;
    return s;
  }
  void value(const std::string& path, int depth) {
    if (depth > 256) stop_ = true;  // deeper values simply get no line
    if (stop_ || i_ >= t_.size()) return;
    out_.emplace(path, line_);
    char c = t_[i_];
    if (c == '{') {
      ++i_;
      skip();
      while (!stop_ && i_ < t_.size() && t_[i_] != '}') {
        if (t_[i_] != '"') return;  // not valid JSON; give up quietly
        std::string key = str();
        skip();
        if (i_ < t_.size() && t_[i_] == ':') ++i_;
        skip();
        value(path + "/" + escape_key(key), depth + 1);
        skip();
        if (i_ < t_.size() && t_[i_] == ',') ++i_;
        skip();
      }
      ++i_;
    } else if (c == '[') {
      ++i_;
      skip();
      int n = 0;
      while (!stop_ && i_ < t_.size() && t_[i_] != ']') {
        value(path + "/" + std::to_string(n++), depth + 1);
        skip();
        if (i_ < t_.size() && t_[i_] == ',') ++i_;
        skip();
      }
      ++i_;
    } else if (c == '"') {
      str();
    } else {
      while (i_ < t_.size() && std::string_view(",]} \t\r\n").find(t_[i_]) == std::string_view::npos) ++i_;
    }
  }
  const std::string& t_;
  std::map<std::string, int>& out_;
  std::size_t i_ = 0;
  int line_ = 1;
  bool stop_ = false;
};

struct source {
  std::string file;
  std::map<std::string, int> lines;
};

struct raw_template {
  json body;
  std::shared_ptr<const source> src;
  std::string path;
};

struct pending_ref {
  std::vector<int> owner;  // entity path within the unit
  std::size_t component = 0;
  const field_info* field = nullptr;
  std::string target;  // without the '@'
  std::string path;
};

// One loading pass over a scene or a template file.
class builder {
 public:
  builder(const registry& classes, std::vector<load_error>& errors) : classes_(classes), errors_(errors) {}

  std::map<std::string, raw_template> templates;  // by name; the scene's own shadow shared ones

  void error(const std::string& path, const std::string& msg) {
    load_error e;
    e.file = src_->file;
    e.path = path;
    auto it = src_->lines.find(path);
    e.line = it == src_->lines.end() ? 0 : it->second;
    e.message = msg;
    errors_.push_back(std::move(e));
  }
  void set_source(std::shared_ptr<const source> s) { src_ = std::move(s); }
  const registry& classes() const { return classes_; }
  std::vector<load_error>& errors() { return errors_; }

  // Collects the templates of a `templates` array (shadowing earlier ones).
  void gather_templates(const json& arr, const std::string& path, std::shared_ptr<const source> s) {
    set_source(s);
    if (!arr.is_array()) return error(path, "expected an array of entities");
    for (std::size_t i = 0; i < arr.size(); ++i) {
      std::string p = path + "/" + std::to_string(i);
      const json& t = arr[i];
      if (!is_named_template(t)) {
        error(p, "a template needs a \"name\"");
        continue;
      }
      templates[t["name"].get<std::string>()] = raw_template{t, s, p};
    }
  }

  // Builds one unit (the scene's entity list or a single template root).
  bool unit(const std::vector<std::pair<const json*, std::string>>& roots, bool template_unit,
            std::vector<blueprint_entity>& out) {
    std::size_t before = errors_.size();
    refs_.clear();
    template_unit_ = template_unit;
    out.clear();
    out.resize(roots.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
      std::vector<int> at;
      if (!template_unit) at.push_back(static_cast<int>(i));
      entity_at(*roots[i].first, roots[i].second, at, out[i], 0);
    }
    for (const auto& r : refs_) resolve(r, out);
    return errors_.size() == before;
  }

  // Checks a "class.op" binding; `scene_classes` non-null also asks that a
  // component of that class is in the scene.
  void binding(const std::string& b, const std::string& path, const std::vector<std::string>* scene_classes) {
    auto dot = b.find('.');
    if (dot == std::string::npos) return error(path, "binding \"" + b + "\" is not class.operation");
    std::string cls = b.substr(0, dot), op = b.substr(dot + 1);
    const class_info* ci = classes_.find(cls);
    if (!ci) return error(path, "unknown component class \"" + cls + "\"");
    if (!ci->op(op)) return error(path, "class " + cls + " registers no operation \"" + op + "\"");
    if (scene_classes && std::find(scene_classes->begin(), scene_classes->end(), cls) == scene_classes->end())
      error(path, "no component of class " + cls + " in the scene");
  }

  // ---- typed readers: each reports a wrong type and leaves `out` as is
  bool rd_number(const json& v, const std::string& p, float& out) {
    if (!is_float(v)) return error(p, v.is_number() ? "number out of range" : "expected a number"), false;
    out = v.get<float>();
    return true;
  }
  bool rd_int(const json& v, const std::string& p, int& out) {
    if (!is_int32(v)) return error(p, "expected an integer"), false;
    out = static_cast<int>(v.get<std::int64_t>());
    return true;
  }
  bool rd_bool(const json& v, const std::string& p, bool& out) {
    if (!v.is_boolean()) return error(p, "expected true or false"), false;
    out = v.get<bool>();
    return true;
  }
  bool rd_string(const json& v, const std::string& p, std::string& out) {
    if (!v.is_string()) return error(p, "expected a text"), false;
    out = v.get<std::string>();
    return true;
  }
  bool rd_vec2(const json& v, const std::string& p, vec2& out) {
    if (!v.is_array() || v.size() != 2 || !is_float(v[0]) || !is_float(v[1]))
      return error(p, "expected [x, y]"), false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
  }
  bool rd_color(const json& v, const std::string& p, rgba& out) {
    bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
    for (std::size_t i = 0; ok && i < v.size(); ++i) ok = is_float(v[i]);
    if (!ok) return error(p, "expected a colour [r, g, b, a]"), false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
    return true;
  }
  bool expect_object(const json& v, const std::string& p) {
    if (!v.is_object()) return error(p, "expected an object"), false;
    return true;
  }
  void unknown(const std::string& p, const std::string& k) { error(p, "unknown key \"" + k + "\""); }
  // A word out of `words`, or an error naming them: "what is a, b or c".
  template <class E>
  bool rd_word(const json& v, const std::string& p, const char* what,
               std::initializer_list<std::pair<const char*, E>> words, E& out) {
    std::string w;
    if (!rd_string(v, p, w)) return false;
    std::string choices;
    std::size_t i = 0;
    for (const auto& [name, e] : words) {
      if (w == name) {
        out = e;
        return true;
      }
      if (i > 0) choices += i + 1 == words.size() ? " or " : ", ";
      choices += name;
      ++i;
    }
    return error(p, std::string(what) + " is " + choices + ", not \"" + w + "\""), false;
  }
  // Runs `each(key, value, path)` over the keys of an object; false, with an
  // error, when `v` is no object.
  template <class F>
  bool each_key(const json& v, const std::string& p, F&& each) {
    if (!expect_object(v, p)) return false;
    for (auto& [k, x] : v.items()) each(k, x, p + "/" + escape_key(k));
    return true;
  }

 private:

  // `extends` resolved: the template's keys with this entity's keys over them.
  json expand(const json& e, const std::string& path, int depth) {
    if (!e.is_object() || !e.contains("extends")) return e;
    const json& ext = e["extends"];
    std::string ep = path + "/extends";
    if (!is_ref(ext, '#')) {
      error(ep, "expected a template \"#Name\"");
      json copy = e;
      copy.erase("extends");
      return copy;
    }
    std::string name = ext.get<std::string>().substr(1);
    auto it = templates.find(name);
    json copy = e;
    copy.erase("extends");
    if (it == templates.end()) {
      error(ep, "no template named \"" + name + "\"");
      return copy;
    }
    if (depth > 16) {
      error(ep, "templates extend each other in a loop");
      return copy;
    }
    json base = expand(it->second.body, path, depth + 1);
    for (auto& [k, v] : copy.items()) {
      if (k == "components" && v.is_array() && base.contains(k) && base[k].is_array()) {
        for (const auto& c : v) {
          json* same = nullptr;
          if (c.is_object() && c.contains("class"))
            for (auto& bc : base[k])
              if (bc.is_object() && bc.contains("class") && bc["class"] == c["class"]) same = &bc;
          if (same) {
            for (auto& [ck, cv] : c.items()) (*same)[ck] = cv;
          } else {
            base[k].push_back(c);
          }
        }
      } else if (v.is_object() && base.contains(k) && base[k].is_object()) {
        for (auto& [ok, ov] : v.items()) base[k][ok] = ov;
      } else {
        base[k] = v;
      }
    }
    return base;
  }

  void entity_at(const json& raw, const std::string& path, const std::vector<int>& at, blueprint_entity& out,
                 int depth) {
    if (!expect_object(raw, path)) return;
    if (depth > 64) return error(path, "entities nest too deeply");
    json e = expand(raw, path, 0);
    if (!e.contains("name") || !e["name"].is_string()) error(path, "an entity needs a \"name\"");
    for (auto& [k, v] : e.items()) {
      std::string p = path + "/" + escape_key(k);
      if (k == "name") rd_string(v, p, out.def.name);
      else if (k == "tag") rd_string(v, p, out.def.tag);
      else if (k == "shown") rd_bool(v, p, out.def.shown);
      else if (k == "position") rd_vec2(v, p, out.def.position);
      else if (k == "rotation") rd_number(v, p, out.def.rotation);
      else if (k == "scale") rd_vec2(v, p, out.def.scale);
      else if (k == "ui") ui(v, p, out);
      else if (k == "sprite") sprite(v, p, out);
      else if (k == "shape") shape(v, p, out);
      else if (k == "label") label(v, p, out);
      else if (k == "button") button(v, p, out);
      else if (k == "slider") slider(v, p, out);
      else if (k == "body") body(v, p, out);
      else if (k == "colliders") colliders(v, p, out);
      else if (k == "components") continue;  // after the parts, see below
      else if (k == "children") continue;
      else unknown(p, k);
    }
    // A canvas part without its own size fills the entity's rectangle.
    if (out.def.ui) {
      if (out.def.sprite && !(e.contains("sprite") && e["sprite"].contains("size"))) out.def.sprite->size = out.def.ui->size;
      if (out.def.shape && !(e.contains("shape") && e["shape"].contains("size"))) out.def.shape->size = out.def.ui->size;
    }
    if (e.contains("components")) components(e["components"], path + "/components", at, out);
    if (e.contains("children")) {
      const json& ch = e["children"];
      if (!ch.is_array()) return error(path + "/children", "expected an array of entities");
      out.children.resize(ch.size());
      for (std::size_t i = 0; i < ch.size(); ++i) {
        std::vector<int> sub = at;
        sub.push_back(static_cast<int>(i));
        entity_at(ch[i], path + "/children/" + std::to_string(i), sub, out.children[i], depth + 1);
      }
    }
  }

  // Each part reader: the keys of the part's object; the part is set (with
  // defaults for the keys not given) when it is an object at all.
  void ui(const json& v, const std::string& p, blueprint_entity& out) {
    ui_rect r;
    if (!each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
          if (k == "anchor") rd_vec2(x, q, r.anchor);
          else if (k == "offset") rd_vec2(x, q, r.offset);
          else if (k == "size") rd_vec2(x, q, r.size);
          else unknown(q, k);
        }))
      return;
    out.def.ui = r;
  }
  void sprite(const json& v, const std::string& p, blueprint_entity& out) {
    engine::sprite s;
    if (!each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
          if (k == "art") rd_string(x, q, s.art);
          else if (k == "size") rd_vec2(x, q, s.size);
          else if (k == "color") rd_color(x, q, s.color);
          else if (k == "layer") rd_int(x, q, s.layer);
          else if (k == "order") rd_int(x, q, s.order);
          else unknown(q, k);
        }))
      return;
    out.def.sprite = s;
  }
  void shape(const json& v, const std::string& p, blueprint_entity& out) {
    engine::shape s;
    if (!each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
          using kind = shape::kind;
          if (k == "form")
            rd_word(x, q, "form", {{"rect", kind::rect}, {"circle", kind::circle}, {"panel", kind::panel}}, s.form);
          else if (k == "size") rd_vec2(x, q, s.size);
          else if (k == "color") rd_color(x, q, s.color);
          else if (k == "corner") rd_number(x, q, s.corner);
          else if (k == "layer") rd_int(x, q, s.layer);
          else if (k == "order") rd_int(x, q, s.order);
          else unknown(q, k);
        }))
      return;
    out.def.shape = s;
  }
  void label(const json& v, const std::string& p, blueprint_entity& out) {
    engine::label l;
    if (!each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
          using align = label::align;
          if (k == "text") rd_string(x, q, l.text);
          else if (k == "size") rd_number(x, q, l.size);
          else if (k == "color") rd_color(x, q, l.color);
          else if (k == "layer") rd_int(x, q, l.layer);
          else if (k == "order") rd_int(x, q, l.order);
          else if (k == "align")
            rd_word(x, q, "align", {{"left", align::left}, {"center", align::center}, {"right", align::right}},
                    l.alignment);
          else unknown(q, k);
        }))
      return;
    out.def.label = l;
  }
  void button(const json& v, const std::string& p, blueprint_entity& out) {
    engine::button b;
    bool pressed_given = false;
    if (!each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
          if (k == "op") {
            if (rd_string(x, q, b.binding) && !b.binding.empty()) binding(b.binding, q, nullptr);
          } else if (k == "key") rd_string(x, q, b.key);
          else if (k == "pressable") rd_bool(x, q, b.pressable);
          else if (k == "color") rd_color(x, q, b.normal);
          else if (k == "pressed") pressed_given = rd_color(x, q, b.pressed);
          else if (k == "disabled") rd_color(x, q, b.disabled);
          else unknown(q, k);
        }))
      return;
    if (!pressed_given && v.contains("color"))
      b.pressed = {b.normal.r * 0.65f, b.normal.g * 0.65f, b.normal.b * 0.65f, b.normal.a};
    out.def.button = b;
  }
  void slider(const json& v, const std::string& p, blueprint_entity& out) {
    engine::slider s;
    if (!each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
          if (k == "min") rd_number(x, q, s.min);
          else if (k == "max") rd_number(x, q, s.max);
          else if (k == "value") rd_number(x, q, s.value);
          else unknown(q, k);
        }))
      return;
    out.def.slider = s;
  }
  void body(const json& v, const std::string& p, blueprint_entity& out) {
    body_def b;
    if (!each_key(v, p, [&](const std::string& k, const json& x, const std::string& q) {
          using kind = body_def::kind;
          if (k == "type")
            rd_word(x, q, "type",
                    {{"dynamic", kind::dynamic_body}, {"kinematic", kind::kinematic_body}, {"static", kind::static_body}},
                    b.type);
          else if (k == "gravity_scale") rd_number(x, q, b.gravity_scale);
          else if (k == "mass") rd_number(x, q, b.mass);
          else if (k == "fixed_rotation") rd_bool(x, q, b.fixed_rotation);
          else if (k == "linear_damping") rd_number(x, q, b.linear_damping);
          else unknown(q, k);
        }))
      return;
    out.def.body = b;
  }
  void colliders(const json& v, const std::string& p, blueprint_entity& out) {
    if (!v.is_array()) return error(p, "expected an array of colliders");
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string cp = p + "/" + std::to_string(i);
      if (!expect_object(v[i], cp)) continue;
      collider_def c;
      bool form = false;
      for (auto& [k, x] : v[i].items()) {
        std::string q = cp + "/" + escape_key(k);
        if (k == "box") {
          form = rd_vec2(x, q, c.size);
          c.form = collider_def::kind::box;
        } else if (k == "circle") {
          form = rd_number(x, q, c.size.x);
          c.size.y = c.size.x;
          c.form = collider_def::kind::circle;
        } else if (k == "offset") rd_vec2(x, q, c.offset);
        else if (k == "sensor") rd_bool(x, q, c.sensor);
        else if (k == "friction") rd_number(x, q, c.friction);
        else if (k == "restitution") rd_number(x, q, c.restitution);
        else unknown(q, k);
      }
      if (!form && !v[i].contains("box") && !v[i].contains("circle")) error(cp, "a collider needs \"box\" or \"circle\"");
      out.def.colliders.push_back(c);
    }
  }

  void components(const json& v, const std::string& p, const std::vector<int>& at, blueprint_entity& out) {
    if (!v.is_array()) return error(p, "expected an array of components");
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::string cp = p + "/" + std::to_string(i);
      if (!expect_object(v[i], cp)) continue;
      const json& c = v[i];
      if (!c.contains("class") || !c["class"].is_string()) {
        error(cp, "a component needs a \"class\"");
        continue;
      }
      std::string cls = c["class"].get<std::string>();
      const class_info* ci = classes_.find(cls);
      if (!ci) {
        error(cp + "/class", "unknown component class \"" + cls + "\"");
        continue;
      }
      blueprint_component bc;
      bc.cls = ci;
      for (auto& [k, x] : c.items()) {
        if (k == "class") continue;
        std::string q = cp + "/" + escape_key(k);
        const field_info* f = ci->field(k);
        if (!f) {
          error(q, "class " + cls + " has no field \"" + k + "\"");
          continue;
        }
        if (!f->setting || f->shared) {
          error(q, "field \"" + k + "\" of class " + cls + " is not a setting");
          continue;
        }
        setting(*f, x, q, at, out.components.size(), bc);
      }
      out.components.push_back(std::move(bc));
    }
  }

  void setting(const field_info& f, const json& x, const std::string& q, const std::vector<int>& at,
               std::size_t comp_index, blueprint_component& bc) {
    auto wrong = [&] { error(q, std::string("expected ") + field_type_name(f.type) + " for field \"" + f.name + "\""); };
    switch (f.type) {
      case field_type::boolean:
        if (!x.is_boolean()) return wrong();
        bc.values.emplace_back(&f, value{x.get<bool>()});
        return;
      case field_type::integer:
        if (!is_int32(x)) return wrong();
        bc.values.emplace_back(&f, value{static_cast<std::int32_t>(x.get<std::int64_t>())});
        return;
      case field_type::real:
        if (!is_float(x)) return wrong();
        bc.values.emplace_back(&f, value{x.get<float>()});
        return;
      case field_type::text:
        if (!x.is_string()) return wrong();
        bc.values.emplace_back(&f, value{x.get<std::string>()});
        return;
      case field_type::entity: {
        if (x.is_null()) return bc.values.emplace_back(&f, value{entity_handle{}}), void();
        if (!is_ref(x, '@'))
          return error(q, "expected an entity \"@Name\" or null for field \"" + f.name + "\"");
        refs_.push_back({at, comp_index, &f, x.get<std::string>().substr(1), q});
        return;
      }
      case field_type::templ: {
        if (x.is_null()) return bc.values.emplace_back(&f, value{template_ref{}}), void();
        if (!is_ref(x, '#'))
          return error(q, "expected a template \"#Name\" or null for field \"" + f.name + "\"");
        std::string name = x.get<std::string>().substr(1);
        if (!templates.count(name)) return error(q, "no template named \"" + name + "\"");
        bc.values.emplace_back(&f, value{template_ref{name}});
        return;
      }
    }
  }

  blueprint_entity* at_path(std::vector<blueprint_entity>& roots, const std::vector<int>& path) const {
    if (roots.empty()) return nullptr;
    blueprint_entity* e = template_unit_ ? &roots[0] : nullptr;
    std::vector<blueprint_entity>* level = template_unit_ ? &roots[0].children : &roots;
    for (int i : path) {
      if (i < 0 || static_cast<std::size_t>(i) >= level->size()) return nullptr;
      e = &(*level)[static_cast<std::size_t>(i)];
      level = &e->children;
    }
    return e;
  }

  // Finds "A/B/C": the first entity named A (anywhere, unit order) whose
  // children lead through B to C.
  bool find_target(std::vector<blueprint_entity>& level, std::vector<int>& path,
                   const std::vector<std::string>& segs) {
    for (std::size_t i = 0; i < level.size(); ++i) {
      path.push_back(static_cast<int>(i));
      if (level[i].def.name == segs[0]) {
        std::vector<int> full = path;
        blueprint_entity* e = &level[i];
        if (descend(e, segs, full)) {
          path = full;
          return true;
        }
      }
      if (find_target(level[i].children, path, segs)) return true;
      path.pop_back();
    }
    return false;
  }

  void resolve(const pending_ref& r, std::vector<blueprint_entity>& roots) {
    std::vector<std::string> segs;
    std::stringstream ss(r.target);
    for (std::string s; std::getline(ss, s, '/');) segs.push_back(s);
    if (segs.empty()) segs.push_back("");
    std::vector<int> path;
    bool found = false;
    if (template_unit_ && !roots.empty()) {
      // Within a template: the root itself, or entities below it.
      if (roots[0].def.name == segs[0]) {
        blueprint_entity* e = &roots[0];
        found = descend(e, segs, path);
        if (!found) path.clear();
      }
      if (!found) found = find_target(roots[0].children, path, segs);
    } else {
      found = find_target(roots, path, segs);
    }
    if (!found) return error(r.path, "no entity named \"" + r.target + "\"");
    blueprint_entity* owner = at_path(roots, r.owner);
    if (!owner || r.component >= owner->components.size()) return;
    owner->components[r.component].refs.emplace_back(r.field, path);
  }

  const registry& classes_;
  std::vector<load_error>& errors_;
  std::shared_ptr<const source> src_;
  std::vector<pending_ref> refs_;
  bool template_unit_ = false;
};

std::shared_ptr<source> make_source(const std::string& file, const std::string& text) {
  auto s = std::make_shared<source>();
  s->file = file;
  line_scanner(text, s->lines).run();
  return s;
}

// Parses `text`; on failure one error with the line of the fault.
bool parse(const std::string& file, const std::string& text, json& out, std::vector<load_error>& errors) {
  // Copies of parsed values recurse, so nesting is bounded before parsing.
  constexpr int max_depth = 128;
  int depth = 0, line = 1;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') ++line;
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) {
        errors.push_back({file, "", line, "nesting deeper than " + std::to_string(max_depth) + " levels"});
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  try {
    out = json::parse(text);
    return true;
  } catch (const json::parse_error& e) {
    load_error err;
    err.file = file;
    err.line = line_at(text, e.byte);
    std::string what = e.what();
    auto pos = what.find("syntax error");
    err.message = "malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos));
    errors.push_back(std::move(err));
    return false;
  } catch (const json::exception& e) {
    // A number too large even for a double ("number overflow parsing '1e999'"):
    // the line of that number, when it can be found.
    std::string what = e.what();
    int line = 0;
    auto open = what.find('\''), close = what.rfind('\'');
    if (open != std::string::npos && close > open + 1) {
      auto at = text.find(what.substr(open + 1, close - open - 1));
      if (at != std::string::npos) line = line_at(text, at);
    }
    auto pos = what.find("] ");
    errors.push_back({file, "", line, "malformed JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2))});
    return false;
  }
}

void collect_classes(const blueprint_entity& e, std::vector<std::string>& out) {
  for (const auto& c : e.components) out.push_back(c.cls->name);
  for (const auto& ch : e.children) collect_classes(ch, out);
}

std::vector<std::string> json_files(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".json") out.push_back(entry.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Reads the shared template files into `b` (their errors are reported when
// they are checked on their own, not with every scene).
void shared_templates(const std::vector<std::string>& files, builder& b) {
  std::vector<load_error> ignored;
  for (const auto& f : files) {
    std::string text;
    if (!read_text_file(f, text)) continue;
    json j;
    if (!parse(f, text, j, ignored)) continue;
    if (!j.is_object() || !j.contains("templates") || !j["templates"].is_array()) continue;
    auto src = make_source(f, text);
    for (std::size_t i = 0; i < j["templates"].size(); ++i) {
      const json& t = j["templates"][i];
      if (is_named_template(t))
        b.templates[t["name"].get<std::string>()] = raw_template{t, src, "/templates/" + std::to_string(i)};
    }
  }
}

// Builds each template of a file's `templates` array on its own, with every
// template known to `b` in reach, reporting its errors with that file.
void check_templates(const json& arr, builder& b, const std::shared_ptr<const source>& src) {
  if (!arr.is_array()) return;
  for (std::size_t i = 0; i < arr.size(); ++i) {
    builder tb(b.classes(), b.errors());
    tb.templates = b.templates;
    tb.set_source(src);
    std::vector<blueprint_entity> tr;
    tb.unit({{&arr[i], "/templates/" + std::to_string(i)}}, true, tr);
  }
}

// Builds every template known to `b` into `out`; one that does not build is
// left out (its errors are reported when its own file is checked).
void build_templates(builder& b, const registry& classes, template_set& out) {
  for (const auto& [name, raw] : b.templates) {
    std::vector<load_error> errs;
    builder tb(classes, errs);
    tb.templates = b.templates;
    tb.set_source(raw.src);
    std::vector<blueprint_entity> roots;
    if (tb.unit({{&raw.body, raw.path}}, true, roots) && !roots.empty())
      out[name] = std::make_shared<const blueprint_entity>(std::move(roots[0]));
  }
}

}  // namespace

bool read_text_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

std::string scene_loader::scene_file(const std::string& name) const {
  return (fs::path(assets_dir_) / "scenes" / (name + ".json")).string();
}

std::vector<std::string> scene_loader::template_files() const {
  return json_files(fs::path(assets_dir_) / "templates");
}

std::vector<std::string> scene_loader::scene_files() const {
  return json_files(fs::path(assets_dir_) / "scenes");
}

bool scene_loader::scene(const std::string& file, const std::string& text, scene_blueprint& out,
                         std::vector<load_error>& errors) {
  json j;
  if (!parse(file, text, j, errors)) return false;
  std::size_t before = errors.size();
  builder b(classes_, errors);
  auto src = make_source(file, text);
  b.set_source(src);
  if (!j.is_object()) {
    b.error("", "a scene is a JSON object");
    return false;
  }
  shared_templates(template_files(), b);
  if (j.contains("templates")) b.gather_templates(j["templates"], "/templates", src);
  b.set_source(src);

  scene_settings s;
  for (auto& [k, v] : j.items()) {
    std::string p = "/" + escape_key(k);
    if (k == "camera") {
      b.each_key(v, p, [&](const std::string& ck, const json& cv, const std::string& q) {
        if (ck == "center") b.rd_vec2(cv, q, s.camera.center);
        else if (ck == "half_height") b.rd_number(cv, q, s.camera.half_height);
        else b.unknown(q, ck);
      });
    } else if (k == "background") {
      b.rd_color(v, p, s.background);
    } else if (k == "physics") {
      b.each_key(v, p, [&](const std::string& pk, const json& pv, const std::string& q) {
        if (pk == "scale") {
          if (b.rd_number(pv, q, s.physics_scale) && !(s.physics_scale > 0.0f)) b.error(q, "the scale must be above 0");
        } else if (pk == "gravity") b.rd_vec2(pv, q, s.gravity);
        else b.unknown(q, pk);
      });
    } else if (k == "back") {
      if (v.is_string()) s.back_binding = v.get<std::string>();
      else b.error(p, "expected a text \"class.operation\"");
    } else if (k != "templates" && k != "entities") {
      b.error(p, "unknown key \"" + k + "\"");
    }
  }

  std::vector<std::pair<const json*, std::string>> roots;
  if (j.contains("entities")) {
    const json& ents = j["entities"];
    if (!ents.is_array()) b.error("/entities", "expected an array of entities");
    else
      for (std::size_t i = 0; i < ents.size(); ++i) roots.emplace_back(&ents[i], "/entities/" + std::to_string(i));
  }
  b.unit(roots, false, out.entities);

  // The scene's own templates are checked here with the scene's file.
  if (j.contains("templates")) check_templates(j["templates"], b, src);
  if (!s.back_binding.empty()) {
    std::vector<std::string> classes;
    for (const auto& e : out.entities) collect_classes(e, classes);
    b.binding(s.back_binding, "/back", &classes);
  }
  if (errors.size() != before) return false;
  out.settings = s;
  out.templates.clear();
  build_templates(b, classes_, out.templates);
  return true;
}

void scene_loader::check_template_file(const std::string& file, const std::string& text,
                                       std::vector<load_error>& errors) {
  json j;
  if (!parse(file, text, j, errors)) return;
  builder b(classes_, errors);
  auto src = make_source(file, text);
  b.set_source(src);
  if (!j.is_object()) return b.error("", "a template file is a JSON object {\"templates\": [...]}");
  for (auto& [k, v] : j.items())
    if (k != "templates") b.error("/" + escape_key(k), "unknown key \"" + k + "\"");
  if (!j.contains("templates")) return;
  shared_templates(template_files(), b);
  b.gather_templates(j["templates"], "/templates", src);
  check_templates(j["templates"], b, src);
}

}  // namespace engine
