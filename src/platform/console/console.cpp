/*
 * Turns lines of text into actions on the running game and turns the results back into one-line
 * answers. The run loop reads a length-capped line, execute() screens it and splits it into words,
 * and dispatch() picks the handler from a table. Handlers report failure by throwing a refusal,
 * which execute() turns into an `error:` answer. Pointer commands only store their edges; these
 * reach the game when a frame or run command goes through advance(), so a script must run a frame
 * after them to see an effect.
 */
#include "platform/console/console.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/console/commands.h"
#include "platform/console/words.h"
#include "platform/frame/frame_step.h"

namespace engine {

using namespace console_detail;

// Takes bytes straight from the stream buffer and drops the newline. A last line without a newline
// still counts: `ab` at the end of input returns true, and the next call returns false. An empty
// line also returns true, so a blank line does not end the session.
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
    // Past the cap the bytes are consumed but not stored, so memory stays bounded and the next
    // call starts at the next line rather than in the middle of this one.
    if (line.size() < max_line_length)
      line += static_cast<char>(c);
    else
      too_long = true;  // the rest of the line is skipped, not kept
  }
}

console::console(runtime& rt, local_services* services, console_options options)
    : rt_(rt), services_(services), options_(options) {}

// quit_ is tested before reading, so nothing after `quit` is taken from the stream. Every way out
// of the loop leads to the commit below, including a strict failure and a broken output.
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
    // Comes after the write, so the error that ends a strict run is still seen. rfind with
    // position 0 tests the prefix only and does not search the rest of a long answer.
    if (options_.strict && answer->rfind("error:", 0) == 0) {
      status = 1;
      break;
    }
  }
  rt_.store().commit();
  return status;
}

// The checks run from cheap to costly, and nothing touches the game until all have passed. Only
// `quit` is handled here rather than in the table, because it gives no answer and a table handler
// must return one.
std::optional<std::string> console::execute(std::string_view line) {
  // Lines from a stream with CRLF endings still carry the carriage return, which would otherwise
  // count as part of the last word or fail the text check below.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line[first] == '#') return std::nullopt;
  if (line.size() > max_line_length)
    return "error: line longer than " + std::to_string(max_line_length) + " bytes";
  // Must precede the split, since words from the line are quoted back in error answers and the
  // answer has to stay one line.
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

// Scans the table in order and compares the whole word, case included. `contact` and `collide`
// share a handler that looks at w[0] to tell them apart, so the command word is passed on with the
// arguments.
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
      {"bounds", &console::cmd_bounds},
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
      {"state", &console::cmd_state},
      {"screenshot", &console::cmd_screenshot},
  };
  for (const auto& [name, fn] : commands)
    if (w[0] == name) return (this->*fn)(w);
  refuse("unknown command " + quote_word(w[0]));
}

// ------------------------------------------------------------ name lookups

std::string console::format(const value& v) const {
  // std::visit needs an overload for each type a value can hold, so a new alternative in value
  // will not compile until it is handled here.
  struct visitor {
    const runtime& rt;
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return std::to_string(i); }
    std::string operator()(float f) const { return format_float(f); }
    std::string operator()(const std::string& s) const { return format_text(s); }
    std::string operator()(entity_handle h) const {
      entity* e = live(rt, h);
      if (!e) return "none";
      // A reference to an entity with a slider answers the slider's number instead of the entity's
      // name, which lets `get` read a slider through the field that points at it.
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
  // Every error goes to the log, but the answer has room for one: with three errors it is the
  // first one's text followed by ` (and 2 more in the log)`.
  if (!rt_.load_scene_now(w[1], errors)) {
    for (const auto& e : errors) rt_.log("load " + w[1] + ": " + e.text());
    std::string why = errors.empty() ? "scene " + w[1] + " did not load" : errors.front().text();
    if (errors.size() > 1)
      why += " (and " + std::to_string(errors.size() - 1) + " more in the log)";
    refuse(why);
  }
  // Reached only after a successful load, so the watcher hears of no failed attempt.
  if (options_.watcher) options_.watcher->event(frame_watcher::console_event::load, w[1]);
  return "ok";
}

std::string console::cmd_scene(const words& w) {
  arity(w, 1, 1, "scene");
  return rt_.scene_name().empty() ? "none" : format_text(rt_.scene_name());
}

std::string console::cmd_components(const words& w) {
  arity(w, 1, 1, "components");
  // The set removes duplicates and sorts, so the answer does not depend on entity order.
  std::set<std::string> names;
  for (entity* e : rt_.entities_in_order())
    if (!e->removing())
      for (const auto& c : e->components()) names.insert(c->class_name());
  return json_strings({names.begin(), names.end()});
}

// Pointer edges go into the first frame only, while held lasts until an up edge: `pointer down`
// then `frame 3` gives one down edge and three held frames. If down and up are both waiting, that
// frame gets both edges with held false, because up is applied last.
void console::advance(std::uint64_t n, double dt) {
  for (std::uint64_t i = 0; i < n; ++i) {
    input_events ev;
    ev.pointer_down = pointer_down_;
    ev.pointer_up = pointer_up_;
    if (pointer_down_) pointer_held_ = true;
    if (pointer_up_) pointer_held_ = false;
    ev.pointer_held = pointer_held_;
    // Off the canvas unless a place was given: a bare console tap is a tap on
    // the playfield, never on a button.
    ev.pointer = pointer_at_;
    pointer_down_ = pointer_up_ = false;
    if (options_.watcher) {
      // The watcher sees the input before it is moved into the step, and the step uses the dt it
      // hands back, which may differ from the one asked for. after() must follow each step, so the
      // three calls stay together inside the loop.
      const double given = options_.watcher->input(dt, ev);
      frame_step(rt_, services_, std::move(ev), given);
      options_.watcher->after();
    } else {
      frame_step(rt_, services_, std::move(ev), dt);
    }
  }
}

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
  // Compared while still a double, because a tiny DT can give a quotient too large for the integer
  // type, and converting that is undefined.
  if (frames > static_cast<double>(max_frames))
    refuse("at most " + std::to_string(max_frames) + " frames a command");
  advance(static_cast<std::uint64_t>(std::max(frames, 0.0)), dt);
  return "ok";
}

std::string console::cmd_press(const words& w) {
  arity(w, 2, 2, "press CLASS.OP");
  const member_name n = split_member(w[1], true, "OP");
  const class_info& ci = find_class(rt_, n.cls);
  // Checked before the button is looked for, so a misspelt operation and a missing button give
  // different answers.
  if (!ci.op(n.member)) refuse(n.cls + " has no operation " + quote_word(n.member));
  // Goes through the button, so it is refused unless one is bound to the operation and takes the
  // press. cmd_call below runs the operation on the component without needing a button.
  if (entity* e = button_bound(rt_, n.cls, n.member)) {
    if (!rt_.press(*e)) refuse("the button " + quote_word(e->name()) + " did not take the press");
    if (options_.watcher) options_.watcher->event(frame_watcher::console_event::press, w[1]);
    return "ok";
  }
  refuse("no shown, pressable button bound to " + w[1]);
}

std::string console::cmd_call(const words& w) {
  arity(w, 2, 2, "call CLASS.OP");
  const member_name n = split_member(w[1], true, "OP");
  const class_info& ci = find_class(rt_, n.cls);
  if (!ci.op(n.member)) refuse(n.cls + " has no operation " + quote_word(n.member));
  // The operation runs on the first live component of the class, so the class must be present in
  // the scene as well as known.
  component& c = first_live(rt_, n.cls);
  if (!rt_.run_op(c, n.member)) refuse(n.cls + "." + n.member + " did not run");
  return "ok";
}

// Only records the edge and the place. Without X and Y the place goes back to -1, -1, so
// coordinates given to `pointer down` are not kept for a later bare `pointer up`.
std::string console::cmd_pointer(const words& w) {
  if ((w.size() != 2 && w.size() != 4) || (w[1] != "down" && w[1] != "up"))
    refuse("usage: pointer down|up");
  vec2 at{-1.0f, -1.0f};
  if (w.size() == 4) {
    auto x = parse_float(w[2]);
    auto y = parse_float(w[3]);
    if (!x || !y) refuse("X and Y must be finite numbers (canvas pixels)");
    at = {*x, *y};
  }
  pointer_at_ = at;
  (w[1] == "down" ? pointer_down_ : pointer_up_) = true;
  return "ok";
}

namespace {

// Takes the smallest corner first, then the largest, whichever way y runs; callers have to order
// them.
std::string json_box(float x0, float y0, float x1, float y1) {
  return "[" + format_float(x0) + "," + format_float(y0) + "," + format_float(x1) + "," +
         format_float(y1) + "]";
}

}  // namespace

// The entity's picture as last placed, its physics shapes, and where it is
// on the 1280x720 canvas (y down).
std::string console::cmd_bounds(const words& w) {
  arity(w, 2, 2, "bounds NAME");
  entity& e = named_entity(rt_, w[1]);
  std::string drawn = "null", screen = "null";
  // Canvas entities already have a box in pixels, so only `screen` is filled and `drawn` stays
  // null. For the others `drawn` is in scene units and `screen` is worked out from the camera.
  if (e.on_canvas()) {
    const canvas_box b = canvas_rect(e);
    screen = json_box(b.top_left.x, b.top_left.y, b.top_left.x + b.size.x, b.top_left.y + b.size.y);
  } else {
    vec2 size;
    bool pictured = true;
    if (e.sprite())
      size = e.sprite()->size;
    else if (e.shape())
      size = e.shape()->size;
    else
      pictured = false;
    if (pictured) {
      const vec2 c = options_.render ? rt_.drawn_position(e) : e.position();
      const vec2 sc = e.scale();
      // The absolute value keeps the box ordered when a negative scale mirrors the picture.
      const float hw = std::abs(size.x * sc.x) * 0.5f, hh = std::abs(size.y * sc.y) * 0.5f;
      drawn = json_box(c.x - hw, c.y - hh, c.x + hw, c.y + hh);
      const camera& cam = rt_.scene().camera;
      // Pixels per scene unit, from the height alone: with a half height of 5 on the 720-pixel
      // canvas it is 360 / 5 = 72, so a point one unit right of the camera centre lands at x = 640
      // + 72 = 712. A half height of zero gives 0 instead of a division by zero.
      const float px = cam.half_height > 0.0f ? canvas_height * 0.5f / cam.half_height : 0.0f;
      auto sx = [&](float x) { return canvas_width * 0.5f + (x - cam.center.x) * px; };
      auto sy = [&](float y) { return canvas_height * 0.5f - (y - cam.center.y) * px; };
      // Scene y runs up and canvas y runs down, so the upper edge c.y + hh becomes the smaller
      // canvas y and goes first.
      screen = json_box(sx(c.x - hw), sy(c.y + hh), sx(c.x + hw), sy(c.y - hh));
    }
  }
  std::string colliders = "[";
  const vec2 p = e.position();
  const float turn = e.rotation() * 3.14159265358979f / 180.0f;
  const float cs = std::cos(turn), sn = std::sin(turn);
  for (const collider_def& c : e.colliders()) {
    // Turns the offset with the entity, counter-clockwise: at 90 degrees an offset of (1, 0) puts
    // the shape one unit above the position.
    const vec2 o{p.x + c.offset.x * cs - c.offset.y * sn, p.y + c.offset.x * sn + c.offset.y * cs};
    float hx, hy;
    if (c.form == collider_def::kind::circle) {
      hx = hy = std::abs(c.size.x);
    } else {
      // Half extents of the upright box around the turned one. A 4 by 2 box at 90 degrees gives hx
      // = 1 and hy = 2; between right angles the result is larger than the shape itself. A circle
      // needs no such step, as turning does not change it.
      hx = std::abs(c.size.x * cs) * 0.5f + std::abs(c.size.y * sn) * 0.5f;
      hy = std::abs(c.size.x * sn) * 0.5f + std::abs(c.size.y * cs) * 0.5f;
    }
    if (colliders.size() > 1) colliders += ",";
    colliders += json_box(o.x - hx, o.y - hy, o.x + hx, o.y + hy);
  }
  colliders += "]";
  return "{\"drawn\":" + drawn + ",\"colliders\":" + colliders + ",\"screen\":" + screen + "}";
}

}  // namespace engine
