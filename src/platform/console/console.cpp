#include "platform/console/console.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <set>
#include <stdexcept>

#include "platform/console/words.h"

namespace engine {

namespace {

// A command that cannot be carried out; its text follows "error: ".
struct refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& why) { throw refusal(why); }

constexpr std::uint64_t max_frames = 1000000;  // per command, so a typo cannot hang a run
constexpr double default_dt = 1.0 / 60.0;

void arity(const std::vector<std::string>& w, std::size_t least, std::size_t most,
           const char* usage) {
  if (w.size() < least || w.size() > most) refuse(std::string("usage: ") + usage);
}

struct member_name {
  std::string cls;
  std::string member;  // empty when the word has no dot
};

member_name split_member(const std::string& word, bool need_member, const char* what) {
  const auto dot = word.find('.');
  if (dot == std::string::npos) {
    if (need_member) refuse("expected CLASS." + std::string(what) + ", got " + quote_word(word));
    return {word, ""};
  }
  member_name n{word.substr(0, dot), word.substr(dot + 1)};
  if (n.cls.empty() || n.member.empty())
    refuse("expected CLASS." + std::string(what) + ", got " + quote_word(word));
  return n;
}

std::string entity_json(entity& e) {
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

bool ends_with_png(const std::string& path) {
  if (path.size() < 5) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return ext == ".png" && path[path.size() - 5] != '/';
}

}  // namespace

bool read_console_line(std::istream& in, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  std::streambuf* buf = in.rdbuf();
  if (!buf) return false;
  bool any = false;
  for (;;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (line.size() < max_line_length)
      line += static_cast<char>(c);
    else
      too_long = true;  // the rest of the line is skipped, not kept
  }
}

console::console(runtime& rt, local_services* services, console_options options)
    : rt_(rt), services_(services), options_(options) {}

int console::run(std::istream& in, std::ostream& out) {
  std::string line;
  bool too_long = false;
  int status = 0;
  while (!quit_ && read_console_line(in, line, too_long)) {
    std::optional<std::string> answer;
    if (too_long)
      answer = "error: line longer than " + std::to_string(max_line_length) + " bytes";
    else
      answer = execute(line);
    if (!answer) continue;
    out << *answer << std::endl;  // flushed, so a bot on a pipe sees it at once
    if (!out) {
      // Nobody reads the answers any more (a closed pipe): keep what was set and stop.
      rt_.log("console: standard output cannot be written; committing and ending");
      status = 1;
      break;
    }
    if (options_.strict && answer->rfind("error:", 0) == 0) {
      status = 1;
      break;
    }
  }
  rt_.store().commit();
  return status;
}

std::optional<std::string> console::execute(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == '#') return std::nullopt;
  if (line.size() > max_line_length)
    return "error: line longer than " + std::to_string(max_line_length) + " bytes";
  if (!is_clean_text(line)) return "error: the line is not text (control characters or bad UTF-8)";
  words w;
  std::string why;
  if (!split_words(line, w, why)) return "error: " + why;
  if (w.empty()) return std::nullopt;
  if (w[0] == "quit") {
    if (w.size() != 1) return "error: usage: quit";
    quit_ = true;
    return std::nullopt;
  }
  try {
    return dispatch(w);
  } catch (const refusal& r) {
    return std::string("error: ") + r.what();
  } catch (const std::exception& e) {
    // Game code that throws must not end a bot's session.
    return std::string("error: internal: ") + e.what();
  }
}

std::string console::dispatch(const words& w) {
  using handler = std::string (console::*)(const words&);
  static const std::pair<const char*, handler> commands[] = {
      {"load", &console::cmd_load},
      {"scene", &console::cmd_scene},
      {"components", &console::cmd_components},
      {"frame", &console::cmd_frame},
      {"run", &console::cmd_run},
      {"press", &console::cmd_press},
      {"call", &console::cmd_call},
      {"pointer", &console::cmd_pointer},
      {"get", &console::cmd_get},
      {"set", &console::cmd_set},
      {"text", &console::cmd_text},
      {"shown", &console::cmd_shown},
      {"color", &console::cmd_color},
      {"list", &console::cmd_list},
      {"count", &console::cmd_count},
      {"move", &console::cmd_move},
      {"contact", &console::cmd_contact},
      {"collide", &console::cmd_contact},
      {"speed", &console::cmd_speed},
      {"store", &console::cmd_store},
      {"sounds", &console::cmd_sounds},
      {"log", &console::cmd_log},
      {"ads", &console::cmd_ads},
      {"review", &console::cmd_review},
      {"ranking", &console::cmd_ranking},
      {"seed", &console::cmd_seed},
      {"shuffle", &console::cmd_shuffle},
      {"screenshot", &console::cmd_screenshot},
  };
  for (const auto& [name, fn] : commands)
    if (w[0] == name) return (this->*fn)(w);
  refuse("unknown command " + quote_word(w[0]));
}

// ------------------------------------------------------------ name lookups

namespace {

const class_info& find_class(const runtime& rt, const std::string& cls) {
  const class_info* ci = rt.classes().find(cls);
  if (!ci) refuse("unknown class " + quote_word(cls));
  return *ci;
}

const field_info& find_field(const class_info& ci, const std::string& field) {
  const field_info* fi = ci.field(field);
  if (!fi) refuse(ci.name + " has no field " + quote_word(field));
  return *fi;
}

component& first_live(const runtime& rt, const std::string& cls) {
  component* c = rt.first_component(cls);
  if (!c) refuse("no live " + cls + " in the scene");
  return *c;
}

value read_field(const runtime& rt, const field_info& fi, const std::string& cls) {
  if (fi.shared) return fi.get(nullptr);
  return fi.get(&first_live(rt, cls));
}

entity* live(const runtime& rt, entity_handle h) {
  entity* e = h.empty() ? nullptr : rt.find(h);
  return e && !e->removing() ? e : nullptr;
}

entity& named_entity(const runtime& rt, const std::string& name) {
  entity* e = rt.find_by_name(name);
  if (!e || e->removing()) refuse("no live entity named " + quote_word(name));
  return *e;
}

// The entity CLASS.FIELD refers to, or CLASS's own entity without a field.
entity& referred(const runtime& rt, const member_name& n) {
  const class_info& ci = find_class(rt, n.cls);
  if (n.member.empty()) return first_live(rt, n.cls).owner();
  const field_info& fi = find_field(ci, n.member);
  if (fi.type != field_type::entity)
    refuse(n.cls + "." + n.member + " does not refer to an entity");
  entity* e = live(rt, std::get<entity_handle>(read_field(rt, fi, n.cls)));
  if (!e) refuse(n.cls + "." + n.member + " refers to no entity");
  return *e;
}

std::string names_to_json(const runtime& rt, const std::string& glob, bool count_only) {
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

}  // namespace

std::string console::format(const value& v) const {
  struct visitor {
    const runtime& rt;
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return format_float(f); }
    std::string operator()(const std::string& s) const { return format_text(s); }
    std::string operator()(entity_handle h) const {
      entity* e = live(rt, h);
      if (!e) return "none";
      if (e->slider()) return format_float(e->slider()->value);
      return format_text(e->name());
    }
    std::string operator()(const template_ref& t) const {
      return t.empty() ? "none" : format_text(t.name);
    }
  };
  return std::visit(visitor{rt_}, v);
}

// ---------------------------------------------------------------- commands

std::string console::cmd_load(const words& w) {
  arity(w, 2, 2, "load SCENE");
  const auto names = rt_.scene_names();
  // Only scenes the game has: a name never becomes a path of its own.
  if (std::find(names.begin(), names.end(), w[1]) == names.end())
    refuse("no scene named " + quote_word(w[1]));
  std::vector<load_error> errors;
  if (!rt_.load_scene_now(w[1], errors)) {
    for (const auto& e : errors) rt_.log("load " + w[1] + ": " + e.text());
    std::string why = errors.empty() ? "scene " + w[1] + " did not load" : errors.front().text();
    if (errors.size() > 1)
      why += " (and " + std::to_string(errors.size() - 1) + " more in the log)";
    refuse(why);
  }
  return "ok";
}

std::string console::cmd_scene(const words& w) {
  arity(w, 1, 1, "scene");
  return rt_.scene_name().empty() ? "none" : format_text(rt_.scene_name());
}

std::string console::cmd_components(const words& w) {
  arity(w, 1, 1, "components");
  std::set<std::string> names;
  for (entity* e : rt_.entities_in_order())
    if (!e->removing())
      for (const auto& c : e->components()) names.insert(c->class_name());
  return json_strings({names.begin(), names.end()});
}

void console::advance(std::uint64_t n, double dt) {
  for (std::uint64_t i = 0; i < n; ++i) {
    if (services_) services_->deliver();
    input_events ev;
    ev.pointer_down = pointer_down_;
    ev.pointer_up = pointer_up_;
    if (pointer_down_) pointer_held_ = true;
    if (pointer_up_) pointer_held_ = false;
    ev.pointer_held = pointer_held_;
    // Off the canvas: a console tap is a tap on the playfield, never on a button.
    ev.pointer = {-1.0f, -1.0f};
    pointer_down_ = pointer_up_ = false;
    rt_.set_input(ev);
    rt_.frame(dt);
  }
}

namespace {

std::uint64_t frames_word(const std::string& word) {
  auto n = parse_uint64(word);
  if (!n) refuse("frame count must be a whole number, got " + quote_word(word));
  if (*n > max_frames) refuse("at most " + std::to_string(max_frames) + " frames a command");
  return *n;
}

double seconds_word(const std::string& word, bool allow_zero, const char* what) {
  auto s = parse_double(word);
  if (!s || *s < 0.0 || (!allow_zero && *s == 0.0))
    refuse(std::string(what) + " must be a " + (allow_zero ? "" : "positive ") +
           "number of seconds, got " + quote_word(word));
  return *s;
}

}  // namespace

std::string console::cmd_frame(const words& w) {
  arity(w, 1, 3, "frame [N] [DT]");
  const std::uint64_t n = w.size() > 1 ? frames_word(w[1]) : 1;
  const double dt = w.size() > 2 ? seconds_word(w[2], true, "DT") : default_dt;
  advance(n, dt);
  return "ok";
}

std::string console::cmd_run(const words& w) {
  arity(w, 2, 3, "run SECONDS [DT]");
  const double seconds = seconds_word(w[1], true, "SECONDS");
  const double dt = w.size() > 2 ? seconds_word(w[2], false, "DT") : default_dt;
  // A hair of tolerance so that 1 s of 1/60 s frames is 60 frames, not 61.
  const double frames = std::ceil(seconds / dt - 1e-9);
  if (frames > static_cast<double>(max_frames))
    refuse("at most " + std::to_string(max_frames) + " frames a command");
  advance(static_cast<std::uint64_t>(std::max(frames, 0.0)), dt);
  return "ok";
}

std::string console::cmd_press(const words& w) {
  arity(w, 2, 2, "press CLASS.OP");
  const member_name n = split_member(w[1], true, "OP");
  const class_info& ci = find_class(rt_, n.cls);
  if (!ci.op(n.member)) refuse(n.cls + " has no operation " + quote_word(n.member));
  for (entity* e : rt_.entities_in_order()) {
    const button* b = e->button();
    if (!b || e->removing() || !e->active() || !b->pressable) continue;
    // What a tap would run: a handler set at run time replaces the scene's binding.
    const runtime::press_target t = rt_.target_of(*e);
    if (t.class_name != n.cls || t.op != n.member) continue;
    if (!rt_.press(*e)) refuse("the button " + quote_word(e->name()) + " did not take the press");
    return "ok";
  }
  refuse("no shown, pressable button bound to " + w[1]);
}

std::string console::cmd_call(const words& w) {
  arity(w, 2, 2, "call CLASS.OP");
  const member_name n = split_member(w[1], true, "OP");
  const class_info& ci = find_class(rt_, n.cls);
  if (!ci.op(n.member)) refuse(n.cls + " has no operation " + quote_word(n.member));
  component& c = first_live(rt_, n.cls);
  if (!rt_.run_op(c, n.member)) refuse(n.cls + "." + n.member + " did not run");
  return "ok";
}

std::string console::cmd_pointer(const words& w) {
  arity(w, 2, 2, "pointer down|up");
  if (w[1] == "down")
    pointer_down_ = true;
  else if (w[1] == "up")
    pointer_up_ = true;
  else
    refuse("usage: pointer down|up");
  return "ok";
}

std::string console::cmd_get(const words& w) {
  arity(w, 2, 2, "get CLASS.FIELD");
  const member_name n = split_member(w[1], true, "FIELD");
  const field_info& fi = find_field(find_class(rt_, n.cls), n.member);
  return format(read_field(rt_, fi, n.cls));
}

std::string console::cmd_set(const words& w) {
  arity(w, 3, 3, "set CLASS.FIELD VALUE");
  const member_name n = split_member(w[1], true, "FIELD");
  const field_info& fi = find_field(find_class(rt_, n.cls), n.member);
  value v;
  switch (fi.type) {
    case field_type::boolean: {
      auto b = parse_bool(w[2]);
      if (!b) refuse(w[1] + " is a boolean: true or false, got " + quote_word(w[2]));
      v = *b;
      break;
    }
    case field_type::integer: {
      auto i = parse_int(w[2]);
      if (!i) refuse(w[1] + " is a 32-bit integer, got " + quote_word(w[2]));
      v = *i;
      break;
    }
    case field_type::real: {
      auto f = parse_float(w[2]);
      if (!f) refuse(w[1] + " is a finite float, got " + quote_word(w[2]));
      v = *f;
      break;
    }
    default:
      refuse("set writes only boolean, integer and float fields; " + w[1] + " is of type " +
             field_type_name(fi.type));
  }
  component* target = fi.shared ? nullptr : &first_live(rt_, n.cls);
  fi.set(target, v);
  return "ok";
}

std::string console::cmd_text(const words& w) {
  arity(w, 2, 2, "text CLASS[.FIELD]");
  const member_name n = split_member(w[1], false, "FIELD");
  entity& e = referred(rt_, n);
  const label* l = e.label();
  if (!l) refuse("the entity " + quote_word(e.name()) + " has no label");
  return format_text(l->text);
}

std::string console::cmd_shown(const words& w) {
  arity(w, 2, 2, "shown CLASS.FIELD");
  const member_name n = split_member(w[1], false, "FIELD");
  return referred(rt_, n).active() ? "true" : "false";
}

std::string console::cmd_color(const words& w) {
  arity(w, 2, 2, "color CLASS");
  const member_name n = split_member(w[1], false, "FIELD");
  const rgba c = referred(rt_, n).color();
  std::string out = "[";
  for (float channel : {c.r, c.g, c.b, c.a}) {
    if (out.size() > 1) out += ',';
    out += format_float(channel);
  }
  return out + "]";
}

std::string console::cmd_list(const words& w) {
  arity(w, 1, 2, "list [GLOB]");
  return names_to_json(rt_, w.size() > 1 ? w[1] : "*", false);
}

std::string console::cmd_count(const words& w) {
  arity(w, 1, 2, "count [GLOB]");
  return names_to_json(rt_, w.size() > 1 ? w[1] : "*", true);
}

std::string console::cmd_move(const words& w) {
  arity(w, 4, 4, "move NAME X Y");
  auto x = parse_float(w[2]);
  auto y = parse_float(w[3]);
  if (!x || !y) refuse("X and Y must be finite numbers");
  named_entity(rt_, w[1]).set_position({*x, *y});
  return "ok";
}

std::string console::cmd_contact(const words& w) {
  const bool trigger = w[0] == "contact";
  arity(w, 3, 3, trigger ? "contact NAME_A NAME_B" : "collide NAME_A NAME_B");
  entity& a = named_entity(rt_, w[1]);
  entity& b = named_entity(rt_, w[2]);
  if (&a == &b) refuse("an entity cannot touch itself");
  rt_.contact(a, b, trigger);
  return "ok";
}

std::string console::cmd_speed(const words& w) {
  arity(w, 1, 1, "speed");
  return format_float(rt_.speed());
}

std::string console::cmd_store(const words& w) {
  if (w.size() < 2) refuse("usage: store get|set|clear|keys");
  store& s = rt_.store();
  if (w[1] == "get") {
    arity(w, 3, 3, "store get KEY");
    const auto v = s.get(w[2]);
    if (!v) return "missing";
    if (const auto* i = std::get_if<std::int32_t>(&*v)) return "int " + std::to_string(*i);
    return "float " + format_float(std::get<float>(*v));
  }
  if (w[1] == "set") {
    arity(w, 5, 5, "store set KEY int N | store set KEY float X");
    if (w[2].empty()) refuse("the key must not be empty");
    if (w[3] == "int") {
      auto i = parse_int(w[4]);
      if (!i) refuse("not a 32-bit integer: " + quote_word(w[4]));
      s.set_int(w[2], *i);
    } else if (w[3] == "float") {
      auto f = parse_float(w[4]);
      if (!f) refuse("not a finite float: " + quote_word(w[4]));
      s.set_float(w[2], *f);
    } else {
      refuse("the type is int or float, got " + quote_word(w[3]));
    }
    return "ok";
  }
  if (w[1] == "clear") {
    arity(w, 2, 2, "store clear");
    s.delete_all();
    return "ok";
  }
  if (w[1] == "keys") {
    arity(w, 2, 2, "store keys");
    return json_strings(s.keys());
  }
  if (w[1] == "state") {
    arity(w, 2, 2, "store state");
    return s.state();  // "saving", or "memory: REASON"
  }
  refuse("usage: store get|set|clear|keys");
}

std::string console::cmd_sounds(const words& w) {
  arity(w, 1, 1, "sounds");
  return json_strings(rt_.audio().take_actions());
}

std::string console::cmd_log(const words& w) {
  arity(w, 1, 1, "log");
  return json_strings(rt_.take_log());
}

std::string console::cmd_ads(const words& w) {
  if (!services_) refuse("not available");
  if (w.size() < 2) refuse("usage: ads calls | ads EVENT ...");
  const std::string& ev = w[1];
  if (ev == "calls") {
    arity(w, 2, 2, "ads calls");
    return json_strings(services_->ads.take_calls());
  }
  using k = ads_event::kind;
  ads_event e;
  if (ev == "initialized") {
    arity(w, 2, 2, "ads initialized");
    e.what = k::initialized;
  } else if (ev == "init-failed") {
    arity(w, 4, 4, "ads init-failed CODE MESSAGE");
    e = {k::init_failed, "", w[2], w[3], {}};
  } else if (ev == "loaded" || ev == "show-start" || ev == "show-click") {
    arity(w, 3, 3, ("ads " + ev + " UNIT").c_str());
    e.what = ev == "loaded" ? k::loaded : ev == "show-start" ? k::show_start : k::show_click;
    e.unit = w[2];
  } else if (ev == "load-failed" || ev == "show-failed") {
    arity(w, 5, 5, ("ads " + ev + " UNIT CODE MESSAGE").c_str());
    e = {ev == "load-failed" ? k::load_failed : k::show_failed, w[2], w[3], w[4], {}};
  } else if (ev == "show-complete") {
    arity(w, 4, 4, "ads show-complete UNIT COMPLETED|SKIPPED|UNKNOWN");
    e.what = k::show_complete;
    e.unit = w[2];
    if (w[3] == "COMPLETED")
      e.state = show_completion::completed;
    else if (w[3] == "SKIPPED")
      e.state = show_completion::skipped;
    else if (w[3] == "UNKNOWN")
      e.state = show_completion::unknown;
    else
      refuse("the completion is COMPLETED, SKIPPED or UNKNOWN, got " + quote_word(w[3]));
  } else {
    refuse("unknown advertising event " + quote_word(ev));
  }
  services_->ads.queue(e);
  return "ok";
}

std::string console::cmd_review(const words& w) {
  if (!services_) refuse("not available");
  if (w.size() < 2) refuse("usage: review calls | review request-done|launch-done [ERRORCODE]");
  if (w[1] == "calls") {
    arity(w, 2, 2, "review calls");
    return json_strings(services_->review.take_calls());
  }
  if (w[1] == "request-done" || w[1] == "launch-done") {
    arity(w, 2, 3, ("review " + w[1] + " [ERRORCODE]").c_str());
    const std::string code = w.size() > 2 ? w[2] : "";
    const bool request = w[1] == "request-done";
    if (w.size() > 2 && code.empty()) refuse("the error code must not be empty");
    const bool ok = request ? services_->review.complete_request(code)
                            : services_->review.complete_launch(code);
    if (!ok) refuse(std::string("no review ") + (request ? "request" : "launch") + " is pending");
    return "ok";
  }
  refuse("unknown review event " + quote_word(w[1]));
}

std::string console::cmd_ranking(const words& w) {
  arity(w, 1, 1, "ranking");
  if (!services_) refuse("not available");
  std::string out = "[";
  bool first = true;
  for (const ranking_entry& e : services_->ranking.sent()) {
    if (!first) out += ',';
    first = false;
    out += "{\"board\":" + std::to_string(e.board) + ",\"score\":" + std::to_string(e.score) + "}";
  }
  return out + "]";
}

std::string console::cmd_seed(const words& w) {
  arity(w, 2, 2, "seed N");
  auto n = parse_uint64(w[1]);
  if (!n) refuse("the seed is a whole number, got " + quote_word(w[1]));
  rt_.random().seed(*n);
  return "ok";
}

std::string console::cmd_shuffle(const words& w) {
  arity(w, 2, 2, "shuffle N | shuffle off");
  if (w[1] == "off") {
    rt_.set_shuffle(std::nullopt);
    return "ok";
  }
  auto n = parse_uint64(w[1]);
  if (!n) refuse("usage: shuffle N | shuffle off");
  rt_.set_shuffle(*n);
  return "ok";
}

std::string console::cmd_screenshot(const words& w) {
  arity(w, 2, 2, "screenshot FILE.png");
  if (!options_.render) refuse("screenshot needs --render");
  // Only the file the line names, and only a PNG.
  if (!ends_with_png(w[1])) refuse("the file must be a .png path, got " + quote_word(w[1]));
  frame_view view = rt_.view();
  if (services_) services_->draw(view);
  options_.render->draw(view);
  std::string why;
  if (!options_.render->screenshot(w[1], why))
    refuse(why.empty() ? "cannot write " + quote_word(w[1]) : why);
  return "ok";
}

}  // namespace engine
