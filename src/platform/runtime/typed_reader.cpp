/*
 * Turns JSON values into C++ values, testing type, size and range before anything is written to
 * the caller's variable. Failures go through error(), which takes the file name and line from the
 * current source and appends to a list the caller owns, so a load can carry on and gather several
 * faults. set_source() has to come before the first failing read, because error() dereferences
 * src_. A true result from an rd_ method means that out was filled.
 */
#include "platform/runtime/typed_reader.h"

#include <algorithm>
#include <limits>

namespace engine {

// A JSON number a float can hold; larger ones would turn into infinity
// (or worse) on the way to a body or a transform.
bool is_float(const json& v) {
  if (!v.is_number()) return false;
  const double d = v.get<double>();
  // The lower bound is -max() because min() of a float type is its smallest positive normal value.
  // NaN fails both comparisons and is refused as well.
  return d >= -std::numeric_limits<float>::max() && d <= std::numeric_limits<float>::max();
}

// A JSON integer a 32-bit int can hold.
bool is_int32(const json& v) {
  // 5.0 counts as a floating number and is refused; so is 2147483648, one past the top. The bounds
  // are compared in 64 bits, before any narrowing.
  return v.is_number_integer() &&
         v.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
         v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
}

// A reference by name: `mark` ('@' entity, '#' template) and at least one
// more character.
bool is_ref(const json& v, char mark) {
  return v.is_string() && v.get<std::string>().size() >= 2 && v.get<std::string>()[0] == mark;
}

std::string load_error::text() const {
  std::string out = file;
  if (line > 0) out += ":" + std::to_string(line);
  out += ": ";
  if (!path.empty()) out += path + ": ";
  out += message;
  return out;
}

void typed_reader::error(const std::string& path, const std::string& msg) {
  load_error e;
  e.file = src_->file();
  e.path = path;
  // Looked up now, so the entry keeps its place after set_source() moves on to another source.
  e.line = src_->line_of(path);
  e.message = msg;
  errors_.push_back(std::move(e));
}

// Checks a "class.op" binding; `scene_classes` non-null also asks that a
// component of that class is in the scene.
void typed_reader::binding(const std::string& b, const std::string& path,
                           const std::vector<std::string>* scene_classes) {
  // Splits at the first dot: "a.b.c" asks class a for operation b.c. A failed check returns at
  // once, so one binding adds at most one error.
  auto dot = b.find('.');
  if (dot == std::string::npos) return error(path, "binding \"" + b + "\" is not class.operation");
  std::string cls = b.substr(0, dot), op = b.substr(dot + 1);
  const class_info* ci = classes_.find(cls);
  if (!ci) return error(path, "unknown component class \"" + cls + "\"");
  if (!ci->op(op)) return error(path, "class " + cls + " registers no operation \"" + op + "\"");
  if (scene_classes &&
      std::find(scene_classes->begin(), scene_classes->end(), cls) == scene_classes->end())
    error(path, "no component of class " + cls + " in the scene");
}

bool typed_reader::rd_number(const json& v, const std::string& p, float& out) {
  if (!is_float(v))
    return error(p, v.is_number() ? "number out of range" : "expected a number"), false;
  out = v.get<float>();
  return true;
}
bool typed_reader::rd_int(const json& v, const std::string& p, int& out) {
  if (!is_int32(v)) return error(p, "expected an integer"), false;
  out = static_cast<int>(v.get<std::int64_t>());
  return true;
}
bool typed_reader::rd_bool(const json& v, const std::string& p, bool& out) {
  if (!v.is_boolean()) return error(p, "expected true or false"), false;
  out = v.get<bool>();
  return true;
}
bool typed_reader::rd_string(const json& v, const std::string& p, std::string& out) {
  if (!v.is_string()) return error(p, "expected a text"), false;
  out = v.get<std::string>();
  return true;
}
bool typed_reader::rd_vec2(const json& v, const std::string& p, vec2& out) {
  if (!v.is_array() || v.size() != 2 || !is_float(v[0]) || !is_float(v[1]))
    return error(p, "expected [x, y]"), false;
  out = {v[0].get<float>(), v[1].get<float>()};
  return true;
}
bool typed_reader::rd_color(const json& v, const std::string& p, rgba& out) {
  bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
  // Testing ok in the loop condition keeps a non-array from being indexed. Components are not
  // clamped to 0..1.
  for (std::size_t i = 0; ok && i < v.size(); ++i) ok = is_float(v[i]);
  if (!ok) return error(p, "expected a colour [r, g, b, a]"), false;
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
         v.size() == 4 ? v[3].get<float>() : 1.0f};
  return true;
}
bool typed_reader::expect_object(const json& v, const std::string& p) {
  if (!v.is_object()) return error(p, "expected an object"), false;
  return true;
}

// Builds the list of choices while it searches, ready for the error if nothing matches: for a, b,
// c the last word gets " or " and the middle one ", ", giving "a, b or c". If a word stands twice,
// the first index wins.
bool typed_reader::rd_word(const json& v, const std::string& p, const std::string& what,
                           const std::vector<std::string>& words, int& out) {
  std::string w;
  if (!rd_string(v, p, w)) return false;
  std::string choices;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (w == words[i]) {
      out = static_cast<int>(i);
      return true;
    }
    if (i > 0) choices += i + 1 == words.size() ? " or " : ", ";
    choices += words[i];
  }
  error(p, what + " is " + choices + ", not \"" + w + "\"");
  return false;
}

}  // namespace engine
