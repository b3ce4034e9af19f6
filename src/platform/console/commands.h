// What the console's commands share: refusals, the reading of their words
// and the lookups of classes, fields and entities. For console*.cpp only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/words.h"

namespace engine::console_detail {

// A command that cannot be carried out; its text follows "error: ".
struct refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn lets a function end on a refusal with no return after it, as console::dispatch
// does. The throw is caught in console::execute, so a handler must refuse before it changes
// anything if the game is to stay as it was.
[[noreturn]] inline void refuse(const std::string& why) { throw refusal(why); }

// Checked by frames_word for `frame N` and again in cmd_run, where the count is computed from
// seconds.
constexpr std::uint64_t max_frames = 1000000;  // per command, so a typo cannot hang a run
constexpr double default_dt = 1.0 / 60.0;

// The counts include the command word itself, so `load SCENE` is checked as 2 to 2 and `frame [N]
// [DT]` as 1 to 3. Handlers call this before they index w.
inline void arity(const std::vector<std::string>& w, std::size_t least, std::size_t most,
                  const char* usage) {
  if (w.size() < least || w.size() > most) refuse(std::string("usage: ") + usage);
}

struct member_name {
  std::string cls;
  std::string member;  // empty when the word has no dot
};

// Cuts at the first dot only: `A.b.c` gives class `A` and member `b.c`. With need_member false a
// bare `A` is accepted and leaves member empty, which referred() takes to mean the class's own
// entity.
inline member_name split_member(const std::string& word, bool need_member, const char* what) {
  const auto dot = word.find('.');
  if (dot == std::string::npos) {
    if (need_member) refuse("expected CLASS." + std::string(what) + ", got " + quote_word(word));
    return {word, ""};
  }
  member_name n{word.substr(0, dot), word.substr(dot + 1)};
  // A dot with nothing on one side is refused even when the member is optional, so an empty member
  // can only mean that there was no dot.
  if (n.cls.empty() || n.member.empty())
    refuse("expected CLASS." + std::string(what) + ", got " + quote_word(word));
  return n;
}

inline std::string entity_json(entity& e) {
  std::string out = "{\"name\":" + json_string(e.name()) + ",\"tag\":" + json_string(e.tag()) +
                    ",\"shown\":" + (e.active() ? "true" : "false");
  const vec2 p = e.position();
  out += ",\"x\":" + format_float(p.x) + ",\"y\":" + format_float(p.y) + ",\"components\":[";
  bool first = true;
  for (const auto& c : e.components()) {
    if (!first) out += ',';
    first = false;
    out += json_string(c->class_name());
  }
  return out + "]}";
}

// Needs at least one character before the extension in the last path part: `a.png` and `dir/A.PNG`
// pass, while `.png` is too short and `dir/.png` fails on the slash.
inline bool ends_with_png(const std::string& path) {
  if (path.size() < 5) return false;
  std::string ext = path.substr(path.size() - 4);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" && path[path.size() - 5] != '/';
}

inline const class_info& find_class(const runtime& rt, const std::string& cls) {
  const class_info* ci = rt.classes().find(cls);
  if (!ci) refuse("unknown class " + quote_word(cls));
  return *ci;
}

inline const field_info& find_field(const class_info& ci, const std::string& field) {
  const field_info* fi = ci.field(field);
  if (!fi) refuse(ci.name + " has no field " + quote_word(field));
  return *fi;
}

// When several components of the class are live, only the one the runtime gives first is read or
// written.
inline component& first_live(const runtime& rt, const std::string& cls) {
  component* c = rt.first_component(cls);
  if (!c) refuse("no live " + cls + " in the scene");
  return *c;
}

// A shared field is read from the class values and needs no component in the scene; other fields
// are refused when none is live.
inline value read_field(const runtime& rt, const field_info& fi, const std::string& cls) {
  if (fi.shared) return fi.get_shared(rt.class_values());
  return fi.get(&first_live(rt, cls));
}

// Gives null for an empty handle, for one that finds nothing and for an entity already being
// removed, so callers have one case to test.
inline entity* live(const runtime& rt, entity_handle h) {
  entity* e = h.empty() ? nullptr : rt.find(h);
  return e && !e->removing() ? e : nullptr;
}

inline entity& named_entity(const runtime& rt, const std::string& name) {
  entity* e = rt.find_by_name(name);
  if (!e || e->removing()) refuse("no live entity named " + quote_word(name));
  return *e;
}

// The entity CLASS.FIELD refers to, or CLASS's own entity without a field.
inline entity& referred(const runtime& rt, const member_name& n) {
  const class_info& ci = find_class(rt, n.cls);
  if (n.member.empty()) return first_live(rt, n.cls).owner();
  const field_info& fi = find_field(ci, n.member);
  // This has to come before the std::get below, which would throw on a value holding another type
  // and surface as an internal error.
  if (fi.type != field_type::entity)
    refuse(n.cls + "." + n.member + " does not refer to an entity");
  entity* e = live(rt, std::get<entity_handle>(read_field(rt, fi, n.cls)));
  if (!e) refuse(n.cls + "." + n.member + " refers to no entity");
  return *e;
}

// Entities being removed are skipped in both modes, so `count G` equals the length of the array
// that `list G` gives. With count_only the answer is the bare number and no entity is formatted.
inline std::string names_to_json(const runtime& rt, const std::string& glob, bool count_only) {
  std::string out = "[";
  std::size_t n = 0;
  for (entity* e : rt.entities_in_order()) {
    if (e->removing() || !glob_match(glob, e->name())) continue;
    if (!count_only) {
      if (n) out += ',';
      out += entity_json(*e);
    }
    ++n;
  }
  return count_only ? std::to_string(n) : out + "]";
}

inline std::uint64_t frames_word(const std::string& word) {
  auto n = parse_uint64(word);
  if (!n) refuse("frame count must be a whole number, got " + quote_word(word));
  if (*n > max_frames) refuse("at most " + std::to_string(max_frames) + " frames a command");
  return *n;
}

// Zero is allowed for a frame's DT and for the length of a run, but not for the DT of `run`, which
// is a divisor there.
inline double seconds_word(const std::string& word, bool allow_zero, const char* what) {
  auto s = parse_double(word);
  if (!s || *s < 0.0 || (!allow_zero && *s == 0.0))
    refuse(std::string(what) + " must be a " + (allow_zero ? "" : "positive ") +
           "number of seconds, got " + quote_word(word));
  return *s;
}

}  // namespace engine::console_detail
