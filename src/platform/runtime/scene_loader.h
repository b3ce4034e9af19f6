// Reads scene and template JSON into checked blueprints. A blueprint holds
// only validated values, so building entities from it cannot fail.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/entity.h"
#include "platform/runtime/frame_view.h"
#include "platform/runtime/load_error.h"
#include "platform/runtime/registry.h"

namespace engine {

struct scene_settings {
  engine::camera camera;
  rgba background{0.1f, 0.1f, 0.12f, 1.0f};
  float physics_scale = 1.0f;  // metres per unit
  vec2 gravity{0.0f, -9.81f};
  std::string back_binding;  // "class.op" run by the back key, if any
};

struct blueprint_component {
  const class_info* cls = nullptr;
  std::vector<std::pair<const field_info*, value>> values;
  // Entity settings: the target as child indices from the root of the unit
  // (scene: first index is the top-level entity; template: the template root).
  std::vector<std::pair<const field_info*, std::vector<int>>> refs;
};

struct blueprint_entity {
  entity_def def;
  std::vector<blueprint_component> components;
  std::vector<blueprint_entity> children;
};

namespace loader_detail {
struct shared_templates;
struct scene_templates;
}  // namespace loader_detail

// The templates a scene can spawn: the shared ones with the scene's own over
// them. Each is built from its JSON the first time it is asked for, so a scene
// pays only for the templates it uses.
class template_set {
 public:
  template_set() = default;
  explicit template_set(std::shared_ptr<loader_detail::scene_templates> s) : scene_(std::move(s)) {}
  // The template `name`, built; null when there is none or it does not build.
  std::shared_ptr<const blueprint_entity> find(const std::string& name) const;

 private:
  std::shared_ptr<loader_detail::scene_templates> scene_;
};

struct scene_blueprint {
  scene_settings settings;
  std::vector<blueprint_entity> entities;
  template_set templates;  // shared ones plus the scene's own
};

// The scenes and templates under the assets folder. The runtime owns one: it
// lists and reads scenes, and reads and builds the shared templates once.
class scene_library {
 public:
  scene_library(const registry& classes, std::string assets_dir);
  ~scene_library();
  scene_library(const scene_library&) = delete;
  scene_library& operator=(const scene_library&) = delete;

  // Builds the blueprint of scene `file` from `text`; false with errors.
  bool scene(const std::string& file, const std::string& text, scene_blueprint& out,
             std::vector<load_error>& errors);
  // Reads scene `name` from the scenes folder and builds it.
  bool load(const std::string& name, scene_blueprint& out, std::vector<load_error>& errors);
  // Checks every scene and template file, read afresh.
  bool check_all(std::vector<load_error>& errors);
  std::vector<std::string> scene_names() const;
  std::string scene_file(const std::string& name) const;
  // Reads the shared template files now (else when a scene first names a template).
  void prepare();

 private:
  void check_template_file(const std::string& file, const std::string& text,
                           loader_detail::shared_templates& common,
                           std::vector<load_error>& errors) const;
  std::shared_ptr<loader_detail::shared_templates> fresh_shared() const;

  const registry& classes_;
  std::string assets_dir_;
  std::shared_ptr<loader_detail::shared_templates> shared_;  // held too by the scenes' sets
};

bool read_text_file(const std::string& path, std::string& out);

}  // namespace engine
