// The scene builder: one pass over a scene or a template file that resolves
// `extends`, reads every entity through the part readers, checks components
// and their settings, and resolves references between entities
// (scene_builder.cpp). For the scene library (scene_loader.cpp) only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/json_source.h"
#include "platform/runtime/scene_loader.h"
#include "platform/runtime/typed_reader.h"

namespace engine::loader_detail {

namespace fs = std::filesystem;

// A template as read: its JSON where its file keeps it (`src` keeps the file's
// tree alive), never a copy.
struct raw_template {
  const json* body = nullptr;
  std::shared_ptr<const json_source> src;
  std::string path;
};
using raw_templates = std::map<std::string, raw_template>;

// The shared template files, read the first time a name is looked up (a scene
// that names no template never reads them), and the templates built from them
// alone, each the first time it is asked for.
struct shared_templates {
  explicit shared_templates(std::string dir) : templates_dir(std::move(dir)) {}
  const raw_templates& raw();  // reads the files on the first call
  std::string templates_dir;
  bool read = false;
  raw_templates read_raw;
  std::map<std::string, std::shared_ptr<const blueprint_entity>> alone;  // null: does not build
};

// The templates a unit may name: its file's own over the shared ones, which
// are looked up where they are kept instead of being copied.
struct template_index {
  raw_templates own;
  shared_templates* shared = nullptr;
  const raw_template* find(const std::string& name) const {
    if (auto it = own.find(name); it != own.end()) return &it->second;
    if (shared) {
      const raw_templates& common = shared->raw();
      if (auto it = common.find(name); it != common.end()) return &it->second;
    }
    return nullptr;
  }
};

// An entity reference noted while reading. It can only be resolved once the unit is complete,
// because its target may stand later in the file.
struct pending_ref {
  // In a scene {2, 0} is the first child of the third top-level entity; in a template {} is the
  // root and {0} its first child.
  std::vector<int> owner;  // entity path within the unit
  // Index into the owner's built components, which can be lower than the index in the JSON because
  // rejected components are left out.
  std::size_t component = 0;
  const field_info* field = nullptr;
  std::string target;  // without the '@'
  std::string path;
};

// One loading pass over a scene or a template file.
class builder : public typed_reader {
 public:
  builder(const registry& classes, std::vector<load_error>& errors, const template_index& templates)
      : typed_reader(classes, errors), templates(templates) {}

  // Held by reference, so the index must outlive the builder. Templates added to it after
  // construction are seen too; the scene library relies on this.
  const template_index& templates;

  // Builds one unit (the scene's entity list or a single template root).
  bool unit(const std::vector<std::pair<const json*, std::string>>& roots, bool template_unit,
            std::vector<blueprint_entity>& out);

 private:
  // `extends` resolved: the template's keys with this entity's keys over them.
  json expand(const json& e, const std::string& path, int depth);
  void entity_at(const json& raw, const std::string& path, const std::vector<int>& at,
                 blueprint_entity& out, int depth);
  void components(const json& v, const std::string& p, const std::vector<int>& at,
                  blueprint_entity& out);
  void setting(const field_info& f, const json& x, const std::string& q, const std::vector<int>& at,
               std::size_t comp_index, blueprint_component& bc);
  blueprint_entity* at_path(std::vector<blueprint_entity>& roots,
                            const std::vector<int>& path) const;
  // Finds "A/B/C": the first entity named A (anywhere, unit order) whose
  // children lead through B to C.
  bool find_target(std::vector<blueprint_entity>& level, std::vector<int>& path,
                   const std::vector<std::string>& segs);
  void resolve(const pending_ref& r, std::vector<blueprint_entity>& roots);

  std::vector<pending_ref> refs_;
  bool template_unit_ = false;
};

// Collects the templates of a `templates` array into `out` (shadowing earlier
// ones); `r` reports the unnamed.
void gather_templates(const json& arr, const std::string& path,
                      const std::shared_ptr<const json_source>& src, raw_templates& out,
                      typed_reader* r);
// Builds each template of a file's `templates` array on its own, with every
// template of `index` in reach, reporting its errors with that file.
void check_templates(const json& arr, const registry& classes, const template_index& index,
                     const std::shared_ptr<const json_source>& src,
                     std::vector<load_error>& errors);
// Builds one template with the templates of `index` in reach; null when it
// does not build (its errors are reported when its own file is checked).
std::shared_ptr<const blueprint_entity> build_template(const registry& classes,
                                                       const template_index& index,
                                                       const raw_template& raw);
void collect_classes(const blueprint_entity& e, std::vector<std::string>& out);
// The .json files directly in `dir`, sorted; none when it is not a folder.
std::vector<std::string> json_files(const fs::path& dir);

}  // namespace engine::loader_detail
