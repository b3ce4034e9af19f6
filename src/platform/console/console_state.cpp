// Console commands that read and change the running game: fields, entities,
// contacts, the clock, the store, sounds and the log.
#include <fstream>
#include <ostream>
#include <set>

#include "platform/console/commands.h"

namespace engine {

using namespace console_detail;

// The class and field are looked up before a value is read, so a misspelt name is reported as such
// even when no component of the class is live.
std::string console::cmd_get(const words& w) {
  arity(w, 2, 2, "get CLASS.FIELD");
  const member_name n = split_member(w[1], true, "FIELD");
  const field_info& fi = find_field(find_class(rt_, n.cls), n.member);
  return format(read_field(rt_, fi, n.cls));
}

// The field's declared type decides how the word is parsed, so `1` becomes an integer for one
// field and a float for another. Nothing is written until the word has parsed.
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
    // refuse() does not return, so v always holds a value of the field's type once the switch is
    // passed. Text, entity and other fields can be read with `get` but not written here.
    default:
      refuse("set writes only boolean, integer and float fields; " + w[1] + " is of type " +
             field_type_name(fi.type));
  }
  // Mirrors read_field: a shared field is written to the class values and needs no live component,
  // while the other kind changes the first live one only.
  if (fi.shared)
    fi.set_shared(rt_.class_values(), v);
  else
    fi.set(&first_live(rt_, n.cls), v);
  return "ok";
}

// The label must sit on the entity referred to. `text CLASS` reads the entity that holds the
// component, and `text CLASS.FIELD` follows the field to another entity.
std::string console::cmd_text(const words& w) {
  arity(w, 2, 2, "text CLASS[.FIELD]");
  const member_name n = split_member(w[1], false, "FIELD");
  entity& e = referred(rt_, n);
  const label* l = e.label();
  if (!l) refuse("the entity " + quote_word(e.name()) + " has no label");
  return format_text(l->text);
}

// Answers for the entity referred to, not for the component. A reference that is empty or points
// at an entity being removed is an error rather than `false`.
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
  // The order r, g, b, a is part of the answer, as the array carries no channel names.
  for (float channel : {c.r, c.g, c.b, c.a}) {
    if (out.size() > 1) out += ',';
    out += format_float(channel);
  }
  return out + "]";
}

// Without a pattern the glob is `*`. cmd_count shares the same walk, so the two agree on which
// entities match.
std::string console::cmd_list(const words& w) {
  arity(w, 1, 2, "list [GLOB]");
  return names_to_json(rt_, w.size() > 1 ? w[1] : "*", false);
}

std::string console::cmd_count(const words& w) {
  arity(w, 1, 2, "count [GLOB]");
  return names_to_json(rt_, w.size() > 1 ? w[1] : "*", true);
}

// Both numbers are parsed before the entity is looked up, so a bad coordinate leaves it where it
// was.
std::string console::cmd_move(const words& w) {
  arity(w, 4, 4, "move NAME X Y");
  auto x = parse_float(w[2]);
  auto y = parse_float(w[3]);
  if (!x || !y) refuse("X and Y must be finite numbers");
  named_entity(rt_, w[1]).set_position({*x, *y});
  return "ok";
}

// Serves both commands: `contact` reports a trigger touch and `collide` a solid one, told apart by
// the command word.
std::string console::cmd_contact(const words& w) {
  const bool trigger = w[0] == "contact";
  arity(w, 3, 3, trigger ? "contact NAME_A NAME_B" : "collide NAME_A NAME_B");
  entity& a = named_entity(rt_, w[1]);
  entity& b = named_entity(rt_, w[2]);
  // Compares addresses, which catches the same name given twice.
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
  // A reference, so the writes below reach the runtime's own store; console::run commits it when
  // the session ends.
  store& s = rt_.store();
  if (w[1] == "get") {
    arity(w, 3, 3, "store get KEY");
    const auto v = s.get(w[2]);
    if (!v) return "missing";
    // The stored type is part of the answer: an integer 3 comes back as `int 3`, so a script can
    // tell it from a float of the same value.
    if (const auto* i = std::get_if<std::int32_t>(&*v)) return "int " + std::to_string(*i);
    return "float " + format_float(std::get<float>(*v));
  }
  if (w[1] == "set") {
    arity(w, 5, 5, "store set KEY int N | store set KEY float X");
    if (w[2].empty()) refuse("the key must not be empty");
    // The type is named in the command because a word such as `3` would parse as either one.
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

}  // namespace engine
