// The last stage of loading: the scene library, which reads the assets
// folder, builds scenes through the scene builder and builds its shared
// templates once.
#include "platform/runtime/scene_loader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/base/utf8_path.h"
#include "platform/runtime/scene_builder.h"

namespace engine {

using namespace loader_detail;
namespace fs = std::filesystem;

bool read_text_file(const std::string& path, std::string& out) {
  std::ifstream in(utf8_path(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// ------------------------------------------------------------ the templates

namespace loader_detail {

const raw_templates& shared_templates::raw() {
  if (read) return read_raw;
  read = true;
  // A file's errors are reported when it is checked on its own, not with every scene.
  for (const auto& f : json_files(utf8_path(templates_dir))) {
    std::string text;
    if (!read_text_file(f, text)) continue;
    auto src = std::make_shared<json_source>();
    std::vector<load_error> ignored;
    if (!src->parse(f, std::move(text), ignored)) continue;
    const json& j = src->root();
    if (!j.is_object() || !j.contains("templates") || !j["templates"].is_array()) continue;
    gather_templates(j["templates"], "/templates", src, read_raw, nullptr);
  }
  return read_raw;
}

// A scene's own templates and the ones built for it so far (null: does not
// build). A template builds the same whenever it is asked for: from the same
// JSON, with the same templates in reach.
struct scene_templates {
  explicit scene_templates(const registry& c) : classes(c) {}
  const registry& classes;
  std::shared_ptr<shared_templates> common;  // what index.shared points to
  template_index index;
  std::optional<bool> shadows;  // some of the scene's own take a shared one's name
  std::map<std::string, std::shared_ptr<const blueprint_entity>> built;

  bool shadows_shared() {
    if (!shadows) {
      bool any = false;
      if (!index.own.empty())
        for (const auto& [name, raw] : index.own) any = any || common->raw().count(name) > 0;
      shadows = any;
    }
    return *shadows;
  }

  std::shared_ptr<const blueprint_entity> find(const std::string& name) {
    if (auto it = built.find(name); it != built.end()) return it->second;
    std::shared_ptr<const blueprint_entity> out;
    if (const raw_template* raw = index.find(name)) {
      if (!index.own.count(name) && !shadows_shared()) {
        // A shared one, built once for every scene with the shared ones alone in reach.
        auto [at, fresh] = common->alone.try_emplace(name);
        if (fresh) {
          template_index alone;
          alone.shared = common.get();
          at->second = build_template(classes, alone, *raw);
        }
        // One that fails alone stays out (as --check reports it), whatever the scene's own.
        out = at->second;
      } else {
        out = build_template(classes, index, *raw);
      }
    }
    built.emplace(name, out);
    return out;
  }
};

}  // namespace loader_detail

std::shared_ptr<const blueprint_entity> template_set::find(const std::string& name) const {
  return scene_ ? scene_->find(name) : nullptr;
}

// ------------------------------------------------------------ the scene library

scene_library::scene_library(const registry& classes, std::string assets_dir)
    : classes_(classes), assets_dir_(std::move(assets_dir)), shared_(fresh_shared()) {}

// Defined here because destroying the unique_ptr needs the full shared_templates type, which the
// header only declares.
scene_library::~scene_library() = default;

std::shared_ptr<shared_templates> scene_library::fresh_shared() const {
  return std::make_shared<shared_templates>(utf8_text(utf8_path(assets_dir_) / "templates"));
}

void scene_library::prepare() { shared_->raw(); }

std::string scene_library::scene_file(const std::string& name) const {
  return utf8_text(utf8_path(assets_dir_) / "scenes" / utf8_path(name + ".json"));
}

std::vector<std::string> scene_library::scene_names() const {
  std::vector<std::string> out;
  for (const auto& f : json_files(utf8_path(assets_dir_) / "scenes"))
    out.push_back(utf8_text(utf8_path(f).stem()));
  return out;
}

bool scene_library::load(const std::string& name, scene_blueprint& out,
                         std::vector<load_error>& errors) {
  std::string file = scene_file(name);
  std::string text;
  if (!read_text_file(file, text)) {
    errors.push_back({file, "", 0, "no scene \"" + name + "\" (cannot read the file)"});
    return false;
  }
  return scene(file, text, out, errors);
}

bool scene_library::scene(const std::string& file, const std::string& text, scene_blueprint& out,
                          std::vector<load_error>& errors) {
  auto src = std::make_shared<json_source>();
  if (!src->parse(file, text, errors)) return false;
  const json& j = src->root();
  std::size_t before = errors.size();
  auto templates = std::make_shared<scene_templates>(classes_);
  templates->common = shared_;
  template_index& index = templates->index;
  index.shared = shared_.get();
  builder b(classes_, errors, index);
  b.set_source(src);
  if (!j.is_object()) {
    b.error("", "a scene is a JSON object");
    return false;
  }
  if (j.contains("templates")) gather_templates(j["templates"], "/templates", src, index.own, &b);

  scene_settings s;
  for (auto& [k, v] : j.items()) {
    std::string p = "/" + escape_key(k);
    if (k == "camera") {
      b.each_key(v, p, [&](const std::string& ck, const json& cv, const std::string& q) {
        if (ck == "center")
          b.rd_vec2(cv, q, s.camera.center);
        else if (ck == "half_height")
          b.rd_number(cv, q, s.camera.half_height);
        else
          b.unknown(q, ck);
      });
    } else if (k == "background") {
      b.rd_color(v, p, s.background);
    } else if (k == "physics") {
      b.each_key(v, p, [&](const std::string& pk, const json& pv, const std::string& q) {
        if (pk == "scale") {
          if (b.rd_number(pv, q, s.physics_scale) && !(s.physics_scale > 0.0f))
            b.error(q, "the scale must be above 0");
        } else if (pk == "gravity")
          b.rd_vec2(pv, q, s.gravity);
        else
          b.unknown(q, pk);
      });
    } else if (k == "back") {
      if (v.is_string())
        s.back_binding = v.get<std::string>();
      else
        b.error(p, "expected a text \"class.operation\"");
    } else if (k != "templates" && k != "entities") {
      b.error(p, "unknown key \"" + k + "\"");
    }
  }

  std::vector<std::pair<const json*, std::string>> roots;
  if (j.contains("entities")) {
    const json& ents = j["entities"];
    if (!ents.is_array())
      b.error("/entities", "expected an array of entities");
    else
      for (std::size_t i = 0; i < ents.size(); ++i)
        roots.emplace_back(&ents[i], "/entities/" + std::to_string(i));
  }
  b.unit(roots, false, out.entities);

  // The scene's own templates are checked here with the scene's file.
  if (j.contains("templates")) check_templates(j["templates"], classes_, index, src, errors);
  if (!s.back_binding.empty()) {
    std::vector<std::string> classes;
    for (const auto& e : out.entities) collect_classes(e, classes);
    b.binding(s.back_binding, "/back", &classes);
  }
  if (errors.size() != before) return false;
  out.settings = s;
  out.templates = template_set(std::move(templates));
  return true;
}

void scene_library::check_template_file(const std::string& file, const std::string& text,
                                        shared_templates& common,
                                        std::vector<load_error>& errors) const {
  auto src = std::make_shared<json_source>();
  if (!src->parse(file, text, errors)) return;
  const json& j = src->root();
  template_index index;
  index.shared = &common;
  builder b(classes_, errors, index);
  b.set_source(src);
  if (!j.is_object()) return b.error("", "a template file is a JSON object {\"templates\": [...]}");
  for (auto& [k, v] : j.items())
    if (k != "templates") b.error("/" + escape_key(k), "unknown key \"" + k + "\"");
  if (!j.contains("templates")) return;
  gather_templates(j["templates"], "/templates", src, index.own, &b);
  check_templates(j["templates"], classes_, index, src, errors);
}

bool scene_library::check_all(std::vector<load_error>& errors) {
  std::size_t before = errors.size();
  // Read afresh: a check sees the files as they are now.
  std::shared_ptr<shared_templates> common = fresh_shared();
  common->raw();
  // A file that cannot be read is reported and passed over.
  auto read = [&](const std::string& f, std::string& text) {
    if (read_text_file(f, text)) return true;
    errors.push_back({f, "", 0, "cannot read the file"});
    return false;
  };
  std::swap(shared_, common);  // scenes are checked against the fresh templates
  const auto scene_files = json_files(utf8_path(assets_dir_) / "scenes");
  // No scenes at all is no sound game: a wrong or unreadable assets folder.
  if (scene_files.empty())
    errors.push_back(
        {utf8_text(utf8_path(assets_dir_) / "scenes"), "", 0, "no scene files (.json) found"});
  for (const auto& f : scene_files) {
    std::string text;
    scene_blueprint bp;
    if (read(f, text)) scene(f, text, bp, errors);
  }
  std::swap(shared_, common);
  for (const auto& f : json_files(utf8_path(assets_dir_) / "templates")) {
    std::string text;
    if (read(f, text)) check_template_file(f, text, *common, errors);
  }
  return errors.size() == before;
}

}  // namespace engine
