// Reads scene and template JSON into checked blueprints. A blueprint holds
// only validated values, so building entities from it cannot fail.
#pragma once

#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/entity.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/frame_view.h"

namespace engine {

struct load_error {
  std::string file;
  std::string path;  // JSON path, e.g. /entities/3/components/0/speed
  int line = 0;      // 0 when not known
  std::string message;
  std::string text() const;  // "file:line: path: message"
};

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

using template_set = std::map<std::string, std::shared_ptr<const blueprint_entity>>;

struct scene_blueprint {
  scene_settings settings;
  std::vector<blueprint_entity> entities;
  template_set templates;  // shared ones plus the scene's own
};

class scene_loader {
 public:
  scene_loader(const registry& classes, std::string assets_dir)
      : classes_(classes), assets_dir_(std::move(assets_dir)) {}

  // Builds the blueprint of scene `file` from `text`; false with errors.
  bool scene(const std::string& file, const std::string& text, scene_blueprint& out,
             std::vector<load_error>& errors);
  // Checks one template file on its own (with the shared templates at hand).
  void check_template_file(const std::string& file, const std::string& text,
                           std::vector<load_error>& errors);

  std::string scene_file(const std::string& name) const;
  std::vector<std::string> template_files() const;
  std::vector<std::string> scene_files() const;

 private:
  const registry& classes_;
  std::string assets_dir_;
};

bool read_text_file(const std::string& path, std::string& out);

}  // namespace engine
