/*
 * Turns JSON entities and templates into blueprints, gathering errors with their paths instead of
 * stopping at the first. A unit of roots is walked by entity_at, which merges in an extended
 * template, hands the parts to their readers and has each component's class and fields checked.
 * References between entities are set aside during the walk and resolved once the whole tree
 * stands, so one may name an entity that comes later. Templates are looked up in an index filled
 * beforehand, so gathering has to come before checking or building. The waiting references and the
 * kind of unit are builder state, reset by each call to unit.
 */
#include "platform/runtime/scene_builder.h"

#include <algorithm>
#include <sstream>

#include "platform/base/utf8_path.h"
#include "platform/runtime/part_readers.h"

namespace engine::loader_detail {

namespace {

// A template entry: an object with a text "name".
bool is_named_template(const json& t) {
  return t.is_object() && t.contains("name") && t["name"].is_string();
}

// Follows segs[1..] down the children of `e`, adding each child's index to
// `path`; false (and `path` partly extended) when a name is missing.
template <class Entity>
bool descend(Entity*& e, const std::vector<std::string>& segs, std::vector<int>& path) {
  // Starts at 1 because the caller has already matched segs[0]. The first child with the right
  // name is taken for good: with two children "B", "A/B/C" looks for C under the first only.
  for (std::size_t s = 1; s < segs.size(); ++s) {
    bool found = false;
    for (std::size_t c = 0; c < e->children.size(); ++c)
      if (e->children[c].def.name == segs[s]) {
        path.push_back(static_cast<int>(c));
        // From here `e` is the child, so the loop over the old children must stop at once; its
        // condition would read the wrong list.
        e = &e->children[c];
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

}  // namespace

// True when this call added no errors; `errors()` may already hold some from earlier work. `out`
// is filled as far as possible even on false.
bool builder::unit(const std::vector<std::pair<const json*, std::string>>& roots,
                   bool template_unit, std::vector<blueprint_entity>& out) {
  std::size_t before = errors().size();
  refs_.clear();
  template_unit_ = template_unit;
  out.clear();
  out.resize(roots.size());
  for (std::size_t i = 0; i < roots.size(); ++i) {
    std::vector<int> at;
    // A scene's paths begin with the root's index, a template's with the child below its one root.
    // apply_settings reads them by the same rule.
    if (!template_unit) at.push_back(static_cast<int>(i));
    entity_at(*roots[i].first, roots[i].second, at, out[i], 0);
  }
  for (const auto& r : refs_) resolve(r, out);
  return errors().size() == before;
}

// Gives `e` laid over the template it extends, with "extends" gone. On a bad reference the entity
// comes back without its base, so the rest of it can still be checked. Children that extend
// something are not expanded here but when entity_at reaches them.
json builder::expand(const json& e, const std::string& path, int depth) {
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
  const raw_template* base_t = templates.find(name);
  json copy = e;
  copy.erase("extends");
  if (!base_t) {
    error(ep, "no template named \"" + name + "\"");
    return copy;
  }
  // No visited names are kept; a chain this deep is taken for a loop.
  if (depth > 16) {
    error(ep, "templates extend each other in a loop");
    return copy;
  }
  // The base is expanded first, so in a chain the nearest template wins over those further up.
  json base = expand(*base_t->body, path, depth + 1);
  for (auto& [k, v] : copy.items()) {
    if (k == "components" && v.is_array() && base.contains(k) && base[k].is_array()) {
      for (const auto& c : v) {
        // Components are matched by class, and the fields given here replace those of the base one
        // by one. Entries added by this loop count as well, so a second entry of the same class
        // merges into the first instead of making two components.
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
      // Merges one level deep: {"a": 1, "b": 2} overlaid with {"b": 3} gives {"a": 1, "b": 3},
      // while an object nested further down is replaced whole.
      for (auto& [ok, ov] : v.items()) base[k][ok] = ov;
    } else {
      // Plain values and other arrays replace the base's, so giving "children" drops all the
      // template's children.
      base[k] = v;
    }
  }
  return base;
}

void builder::entity_at(const json& raw, const std::string& path, const std::vector<int>& at,
                        blueprint_entity& out, int depth) {
  if (!expect_object(raw, path)) return;
  // Also ends the recursion when a template has a child that extends that same template, which the
  // depth check in expand does not see.
  if (depth > 64) return error(path, "entities nest too deeply");
  // Only an entity that extends a template is merged into a tree of its own.
  json merged;
  const json& e = raw.contains("extends") ? (merged = expand(raw, path, 0)) : raw;
  if (!e.contains("name") || !e["name"].is_string()) error(path, "an entity needs a \"name\"");
  for (auto& [k, v] : e.items()) {
    std::string p = path + "/" + escape_key(k);
    if (const part_reader* r = find_part_reader(k))
      r->read(*this, v, p, out.def);
    else if (k == "components")
      continue;  // after the parts, see below
    else if (k == "children")
      continue;
    else
      unknown(p, k);
  }
  // A canvas part without its own size fills the entity's rectangle.
  if (out.def.ui) {
    // Done after the loop, since the sprite or shape may be read before the ui part whose size it
    // takes.
    if (out.def.sprite && !(e.contains("sprite") && e["sprite"].contains("size")))
      out.def.sprite->size = out.def.ui->size;
    if (out.def.shape && !(e.contains("shape") && e["shape"].contains("size")))
      out.def.shape->size = out.def.ui->size;
  }
  if (e.contains("components")) components(e["components"], path + "/components", at, out);
  if (e.contains("children")) {
    const json& ch = e["children"];
    if (!ch.is_array()) return error(path + "/children", "expected an array of entities");
    // Sized before the recursion, so references to the elements hold, and a child with errors
    // still keeps its place: indices in paths match those in the JSON.
    out.children.resize(ch.size());
    for (std::size_t i = 0; i < ch.size(); ++i) {
      std::vector<int> sub = at;
      sub.push_back(static_cast<int>(i));
      entity_at(ch[i], path + "/children/" + std::to_string(i), sub, out.children[i], depth + 1);
    }
  }
}

void builder::components(const json& v, const std::string& p, const std::vector<int>& at,
                         blueprint_entity& out) {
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
    const class_info* ci = classes().find(cls);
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
      // The component's index is the count so far, not `i`, because bad entries are skipped: if
      // entry 0 has an unknown class, entry 1 becomes component 0.
      setting(*f, x, q, at, out.components.size(), bc);
    }
    out.components.push_back(std::move(bc));
  }
}

// Adds a checked value to `bc`, or an error and no value. Only a named entity is put off, to
// refs_; every other type is settled here.
void builder::setting(const field_info& f, const json& x, const std::string& q,
                      const std::vector<int>& at, std::size_t comp_index, blueprint_component& bc) {
  auto wrong = [&] {
    error(q, std::string("expected ") + field_type_name(f.type) + " for field \"" + f.name + "\"");
  };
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
      // Null is stored as an empty handle, so it is set on the component like any other value. The
      // void() lets the statement return from a void function although emplace_back gives a
      // reference.
      if (x.is_null()) return bc.values.emplace_back(&f, value{entity_handle{}}), void();
      if (!is_ref(x, '@'))
        return error(q, "expected an entity \"@Name\" or null for field \"" + f.name + "\"");
      // The owner is noted by path and component index because `bc` is still a local of the caller
      // and moves into the entity later, so a pointer to it would not last.
      refs_.push_back({at, comp_index, &f, x.get<std::string>().substr(1), q});
      return;
    }
    case field_type::templ: {
      if (x.is_null()) return bc.values.emplace_back(&f, value{template_ref{}}), void();
      if (!is_ref(x, '#'))
        return error(q, "expected a template \"#Name\" or null for field \"" + f.name + "\"");
      std::string name = x.get<std::string>().substr(1);
      if (!templates.find(name)) return error(q, "no template named \"" + name + "\"");
      // Only the name is kept, not the template's tree, so a template can refer to itself here
      // without a loop.
      bc.values.emplace_back(&f, value{template_ref{name}});
      return;
    }
  }
}

// Follows a path by the rules unit sets up: an empty path is the root in a template and null in a
// scene.
blueprint_entity* builder::at_path(std::vector<blueprint_entity>& roots,
                                   const std::vector<int>& path) const {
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

// Searches depth first, an entity before its children, for a place where the whole name fits.
// "Door/Lock" passes over a Door without a Lock and goes on to a later one that has it. On success
// `path` leads to the target; on failure it is as it was on entry.
bool builder::find_target(std::vector<blueprint_entity>& level, std::vector<int>& path,
                          const std::vector<std::string>& segs) {
  for (std::size_t i = 0; i < level.size(); ++i) {
    path.push_back(static_cast<int>(i));
    if (level[i].def.name == segs[0]) {
      // A copy, because a failed descend leaves extra steps behind and `path` is still needed for
      // the search below.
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

void builder::resolve(const pending_ref& r, std::vector<blueprint_entity>& roots) {
  std::vector<std::string> segs;
  std::stringstream ss(r.target);
  for (std::string s; std::getline(ss, s, '/');) segs.push_back(s);
  // An empty target splits into no segments, and the searches read segs[0].
  if (segs.empty()) segs.push_back("");
  std::vector<int> path;
  bool found = false;
  if (template_unit_ && !roots.empty()) {
    // Within a template: the root itself, or entities below it.
    if (roots[0].def.name == segs[0]) {
      blueprint_entity* e = &roots[0];
      found = descend(e, segs, path);
      // The failed descend may have left steps in `path`, which would spoil the search that
      // follows.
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

// `r` may be null, and then bad entries are skipped without a word. Each entry keeps a pointer
// into `arr`, so the JSON must outlive `out`.
void gather_templates(const json& arr, const std::string& path,
                      const std::shared_ptr<const json_source>& src, raw_templates& out,
                      typed_reader* r) {
  if (!arr.is_array()) {
    if (r) r->error(path, "expected an array of entities");
    return;
  }
  for (std::size_t i = 0; i < arr.size(); ++i) {
    std::string p = path + "/" + std::to_string(i);
    const json& t = arr[i];
    if (!is_named_template(t)) {
      if (r) r->error(p, "a template needs a \"name\"");
      continue;
    }
    // A later template of the same name replaces the earlier one, so the order of gathering
    // decides which wins.
    out[t["name"].get<std::string>()] = raw_template{&t, src, p};
  }
}

// Builds each template only for the errors it gives and drops the result. The index must already
// hold every template these may extend or name.
void check_templates(const json& arr, const registry& classes, const template_index& index,
                     const std::shared_ptr<const json_source>& src,
                     std::vector<load_error>& errors) {
  if (!arr.is_array()) return;
  for (std::size_t i = 0; i < arr.size(); ++i) {
    builder tb(classes, errors, index);
    tb.set_source(src);
    std::vector<blueprint_entity> tr;
    tb.unit({{&arr[i], "/templates/" + std::to_string(i)}}, true, tr);
  }
}

std::shared_ptr<const blueprint_entity> build_template(const registry& classes,
                                                       const template_index& index,
                                                       const raw_template& raw) {
  // These errors are dropped: a template with any error just gives null.
  std::vector<load_error> errs;
  builder tb(classes, errs, index);
  tb.set_source(raw.src);
  std::vector<blueprint_entity> roots;
  if (!tb.unit({{raw.body, raw.path}}, true, roots) || roots.empty()) return nullptr;
  return std::make_shared<const blueprint_entity>(std::move(roots[0]));
}

// Lists an entity's classes before those of its children, and a class used three times appears
// three times.
void collect_classes(const blueprint_entity& e, std::vector<std::string>& out) {
  for (const auto& c : e.components) out.push_back(c.cls->name);
  for (const auto& ch : e.children) collect_classes(ch, out);
}

std::vector<std::string> json_files(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
      out.push_back(utf8_text(entry.path()));
  // A directory is listed in no fixed order, so sorting gives the same order on each run.
  // Subfolders are not searched, and a missing folder gives an empty list.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace engine::loader_detail
