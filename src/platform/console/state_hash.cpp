/*
 * Spells out a game's state as text and folds that text into one number. state_lines writes the
 * clock, scene, store and class-wide fields, then hands the entities to add_entity, which appends
 * a line for the entity and one for each of its components. Small helpers fix how a number, text
 * or reference is spelled. The hash reads the finished lines in order, so a change of spelling or
 * order here no longer agrees with hashes taken before.
 */
#include "platform/console/state_hash.h"

#include <cstdio>
#include <variant>

#include "platform/base/std_compat.h"
#include "platform/console/words.h"
#include "platform/runtime/part_schema.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"

namespace engine {

namespace {

std::string num(float f) { return format_float(f); }

std::string pair(vec2 v) { return num(v.x) + "," + num(v.y); }
std::string color(const rgba& c) {
  return num(c.r) + "," + num(c.g) + "," + num(c.b) + "," + num(c.a);
}

// A handle is written as the name of the entity it finds, so its own number stays out of the hash;
// one that finds nothing becomes "none". The @ and # marks keep references apart from quoted
// texts.
std::string value_text(runtime& rt, const value& v) {
  struct visit {
    runtime& rt;
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return num(f); }
    std::string operator()(const std::string& s) const { return json_string(s); }
    std::string operator()(entity_handle h) const {
      const entity* e = rt.find(h);
      return e ? "@" + json_string(e->name()) : "none";
    }
    std::string operator()(const template_ref& t) const {
      return t.empty() ? "none" : "#" + json_string(t.name);
    }
  };
  return std::visit(visit{rt}, v);
}

// A part's field as the hash spells it: texts quoted, flags as 1 or 0, a
// word by its name.
std::string part_text(const part_field& f, const part_value& v) {
  struct visit {
    const part_field& f;
    std::string operator()(bool b) const { return b ? "1" : "0"; }
    std::string operator()(int i) const {
      // An index outside the word list falls back to its number: with three words, 1 gives the
      // second word and 3 gives "3".
      if (f.kind == part_kind::word && i >= 0 && static_cast<std::size_t>(i) < f.words.size())
        return f.words[static_cast<std::size_t>(i)];
      return std::to_string(i);
    }
    std::string operator()(float x) const { return num(x); }
    std::string operator()(const std::string& s) const { return json_string(s); }
    std::string operator()(vec2 p) const { return pair(p); }
    std::string operator()(const rgba& c) const { return color(c); }
  };
  return std::visit(visit{f}, v);
}

void add_entity(runtime& rt, entity& e, std::vector<std::string>& out) {
  std::string line = "entity " + json_string(e.name()) + " tag=" + json_string(e.tag()) +
                     " shown=" + (e.shown_self() ? "1" : "0") + " at=" + pair(e.position()) +
                     " rot=" + num(e.rotation()) + " scale=" + pair(e.scale());
  if (const entity* p = e.parent()) line += " parent=" + json_string(p->name());
  // Each part the entity has, as its schema says: its hashed fields in order.
  for (const part_schema& ps : entity_parts()) {
    // A part with no hash_name, or one the entity's definition lacks, adds nothing to the line.
    const void* part = ps.hash_name.empty() ? nullptr : ps.find(e.def());
    if (!part) continue;
    line += " " + ps.hash_name + "=";
    bool first = true;
    for (const part_field& f : ps.fields) {
      if (!f.hashed) continue;
      if (!first) line += ":";
      first = false;
      line += part_text(f, f.get(part));
    }
  }
  if (e.has_body()) line += " velocity=" + pair(e.velocity());
  out.push_back(std::move(line));
  for (const auto& c : e.components()) {
    std::string comp = "  " + c->class_name() + (c->started() ? "" : " unstarted");
    // Shared fields are skipped because state_lines writes them once for the class.
    for (const field_info& f : c->info().fields)
      if (!f.shared) comp += " " + f.name + "=" + value_text(rt, f.get(c.get()));
    out.push_back(std::move(comp));
  }
}

}  // namespace

std::vector<std::string> state_lines(runtime& rt) {
  std::vector<std::string> out;
  char clock[96];
  // The clock goes in as its raw bits, so a difference too small for rounded decimals still shows.
  std::snprintf(clock, sizeof clock, "clock now=%016llx speed=%s frames=%llu",
                static_cast<unsigned long long>(compat::bit_cast<std::uint64_t>(rt.now())),
                num(rt.speed()).c_str(), static_cast<unsigned long long>(rt.frame_count()));
  out.push_back(clock);
  out.push_back("scene " + json_string(rt.scene_name()));
  store& s = rt.store();
  for (const std::string& key : s.keys()) {
    const auto v = s.get(key);
    if (!v) continue;
    // format_float writes 1.0 as "1", so the type word is what tells an int 1 from a float 1.
    if (const auto* i = std::get_if<std::int32_t>(&*v))
      out.push_back("store " + json_string(key) + " int " + std::to_string(*i));
    else
      out.push_back("store " + json_string(key) + " float " + num(std::get<float>(*v)));
  }
  for (const auto& [name, info] : rt.classes().all())
    for (const field_info& f : info.fields)
      if (f.shared)
        out.push_back("shared " + name + "." + f.name + "=" +
                      value_text(rt, f.get_shared(rt.class_values())));
  for (entity* e : rt.entities_in_order())
    if (!e->removing()) add_entity(rt, *e, out);
  return out;
}

std::string state_hash(const std::vector<std::string>& lines) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  // The cast keeps a byte above 0x7F from being sign-extended into the upper bits where char is
  // signed; the unsigned product wraps modulo 2^64.
  auto eat = [&h](char c) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  };
  for (const std::string& l : lines) {
    for (char c : l) eat(c);
    // The line end counts too, so "ab", "c" and "a", "bc" are hashed as different bytes.
    eat('\n');
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

std::string state_hash(runtime& rt) { return state_hash(state_lines(rt)); }

}  // namespace engine
