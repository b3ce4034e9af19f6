// The second stage of loading: typed reads of JSON values, each reporting a
// fault as one error naming file, line and JSON path, and leaving its target
// as it was.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/rgba.h"
#include "platform/base/vec2.h"
#include "platform/runtime/json_source.h"
#include "platform/runtime/registry.h"

namespace engine {

// A JSON number a float can hold; larger ones would turn into infinity
// (or worse) on the way to a body or a transform.
bool is_float(const json& v);
// A JSON integer a 32-bit int can hold.
bool is_int32(const json& v);
// A reference by name: `mark` ('@' entity, '#' template) and at least one
// more character.
bool is_ref(const json& v, char mark);

class typed_reader {
 public:
  typed_reader(const registry& classes, std::vector<load_error>& errors)
      : classes_(classes), errors_(errors) {}

  void set_source(std::shared_ptr<const json_source> s) { src_ = std::move(s); }
  const std::shared_ptr<const json_source>& source() const { return src_; }
  const registry& classes() const { return classes_; }
  std::vector<load_error>& errors() { return errors_; }
  // One error at `path` of the current source.
  void error(const std::string& path, const std::string& msg);

  // Checks a "class.op" binding; `scene_classes` non-null also asks that a
  // component of that class is in the scene.
  void binding(const std::string& b, const std::string& path,
               const std::vector<std::string>* scene_classes);

  // ---- typed readers: each reports a wrong type and leaves `out` as is
  bool rd_number(const json& v, const std::string& p, float& out);
  bool rd_int(const json& v, const std::string& p, int& out);
  bool rd_bool(const json& v, const std::string& p, bool& out);
  bool rd_string(const json& v, const std::string& p, std::string& out);
  bool rd_vec2(const json& v, const std::string& p, vec2& out);
  bool rd_color(const json& v, const std::string& p, rgba& out);
  bool expect_object(const json& v, const std::string& p);
  void unknown(const std::string& p, const std::string& k) {
    error(p, "unknown key \"" + k + "\"");
  }
  // A word out of `words` (its index in `out`), or an error naming them:
  // "what is a, b or c".
  bool rd_word(const json& v, const std::string& p, const std::string& what,
               const std::vector<std::string>& words, int& out);
  // Runs `each(key, value, path)` over the keys of an object; false, with an
  // error, when `v` is no object.
  template <class F>
  bool each_key(const json& v, const std::string& p, F&& each) {
    if (!expect_object(v, p)) return false;
    for (auto& [k, x] : v.items()) each(k, x, p + "/" + escape_key(k));
    return true;
  }

 private:
  const registry& classes_;
  std::vector<load_error>& errors_;
  std::shared_ptr<const json_source> src_;
};

}  // namespace engine
