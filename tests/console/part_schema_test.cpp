// The parts' schemas drive what reads and reports them: every field the
// state hash carries moves it and no other field does, and the parts'
// section of docs/scenes.md is the one the schemas write.
#include "platform/runtime/part_schema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/console/state_hash.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/store/store.h"

namespace engine {
namespace {

// A value of field `f` that differs from its default `d`, as scene JSON.
std::string other_value(const part_field& f, const part_value& d) {
  // For number, integer and boolean the default is looked at first: a default of 7 gives "8",
  // anything else gives "7". Text, pair and colour return one fixed value without looking at `d`,
  // so a hashed field whose default became, say, [7, 8] would no longer move and would fail the
  // test below.
  switch (f.kind) {
    case part_kind::number:
      return std::get<float>(d) == 7.0f ? "8" : "7";
    case part_kind::integer:
      return std::get<int>(d) == 7 ? "8" : "7";
    case part_kind::boolean:
      return std::get<bool>(d) ? "false" : "true";
    case part_kind::text:
      return "\"other\"";
    case part_kind::pair:
      return "[7, 8]";
    case part_kind::colour:
      return "[0.5, 0.25, 0.125, 0.75]";
    // A word's value is an index into `f.words`. Default index 0 picks words[1] and any other
    // default picks words[0], so a field whose default is its first word needs at least two words.
    case part_kind::word:
      return "\"" + f.words[std::get<int>(d) == 0 ? 1 : 0] + "\"";
    // A binding has no stand-alone value to offer. The caller skips these fields before it asks,
    // so the empty return below is not spliced into a scene.
    case part_kind::binding:
      break;
  }
  return "";
}

// The state lines of a scene of one entity with one part given as `part`.
std::vector<std::string> lines_with(const std::string& key, const std::string& part) {
  // No class is added to this registry, so a scene here can hold parts but no components of the
  // game. It is static, so it outlives each runtime built on it.
  static const registry classes;
  runtime rt(classes, runtime_options{"assets", 1});
  rt.set_store(make_memory_store());
  std::vector<load_error> errors;
  // With key `body` and part `{}` the pieces join to {"entities": [{"name": "e", "body": {}}]}.
  // Both arguments go in as they are, so `part` must already be valid JSON.
  const std::string scene = R"({"entities": [{"name": "e", ")" + key + "\": " + part + "}]}";
  // EXPECT rather than ASSERT, because the ASSERT macros return nothing and cannot stand in a
  // function with a result. The load errors are reported one by one after it.
  EXPECT_TRUE(rt.load_scene_json("parts", scene, errors)) << scene;
  for (const load_error& e : errors) ADD_FAILURE() << e.message;
  // No frame is run, so the lines show the state as loaded and a difference can only come from the
  // part's JSON.
  return state_lines(rt);
}

// Each part is loaded once as `{}` for a baseline, then once per field with that single field
// changed. The state lines are compared instead of the hash made for them.
TEST(part_schema, each_hashed_field_moves_the_state_hash_and_no_other_field_does) {
  for (const part_schema& s : entity_parts()) {
    entity_def empty;
    // The pointer is untyped: only the `get` of this same schema's fields may read it.
    const void* defaults = s.make(empty);
    const auto plain = lines_with(s.key, "{}");
    for (const part_field& f : s.fields) {
      if (f.kind == part_kind::binding) continue;  // needs a class to bind to
      const std::string part = "{\"" + f.key + "\": " + other_value(f, f.get(defaults)) + "}";
      const bool moved = lines_with(s.key, part) != plain;
      // The comparison works both ways: a hashed field that leaves the lines alone fails, and so
      // does an unhashed field that changes them.
      EXPECT_EQ(moved, f.hashed) << s.key << "." << f.key;
    }
  }
}

// Writes a default as the docs table shows it. The visitor carries the field along with the stream
// because the value alone does not tell an integer from a word: both are held as int.
std::string default_text(const part_field& f, const part_value& v) {
  std::ostringstream out;
  struct visit {
    const part_field& f;
    std::ostringstream& o;
    void operator()(bool b) const { o << (b ? "true" : "false"); }
    void operator()(int i) const {
      if (f.kind == part_kind::word)
        o << '"' << f.words[static_cast<std::size_t>(i)] << '"';
      else
        o << i;
    }
    // A stream's default format drops trailing zeros, so 1.0f is written as 1 and 0.5f as 0.5. The
    // docs must use the same form.
    void operator()(float x) const { o << x; }
    void operator()(const std::string& s) const { o << '"' << s << '"'; }
    void operator()(vec2 p) const { o << '[' << p.x << ", " << p.y << ']'; }
    void operator()(const rgba& c) const {
      o << '[' << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ']';
    }
  };
  // std::visit must be able to call the visitor with each alternative of part_value, so a new
  // alternative needs its own operator above.
  std::visit(visit{f, out}, v);
  return out.str();
}

std::string kind_text(const part_field& f) {
  switch (f.kind) {
    case part_kind::number:
      return "number";
    case part_kind::integer:
      return "integer";
    case part_kind::boolean:
      return "boolean";
    case part_kind::text:
      return "text";
    case part_kind::pair:
      return "`[x, y]`";
    case part_kind::colour:
      return "`[r, g, b, a]`";
    case part_kind::binding:
      return "`class.operation`";
    case part_kind::word: {
      std::string w;
      // The first word gets no separator, the last gets " or " and those between get ", ". Three
      // words a, b, c become `a`, `b` or `c`; two become `a` or `b`; a single word stands alone
      // because i == 0 is tested first.
      for (std::size_t i = 0; i < f.words.size(); ++i)
        w += (i == 0 ? "" : i + 1 == f.words.size() ? " or " : ", ") + ("`" + f.words[i] + "`");
      return w;
    }
  }
  return "";
}

// The parts' table of docs/scenes.md as the schemas write it.
std::string parts_section() {
  // Rows follow the order of entity_parts() and of each schema's fields, so reordering either
  // changes the text and the docs have to follow. Bindings are listed here, though the hash test
  // passes over them.
  std::string out = "| part | key | value | default |\n|---|---|---|---|\n";
  for (const part_schema& s : entity_parts()) {
    entity_def empty;
    const void* defaults = s.make(empty);
    for (const part_field& f : s.fields)
      out += "| `" + s.key + "` | `" + f.key + "` | " + kind_text(f) + " | `" +
             default_text(f, f.get(defaults)) + "` |\n";
  }
  return out;
}

TEST(part_schema, the_parts_section_of_the_scene_docs_is_the_one_the_schemas_write) {
  std::ifstream in(std::string(ALIFTAXI_DOCS) + "/scenes.md");
  ASSERT_TRUE(in) << "docs/scenes.md";
  std::stringstream text;
  text << in.rdbuf();
  // The begin marker includes its newline and the end marker does not, so the text between them
  // starts at the table's header and ends with the newline of its last row, just as
  // parts_section() writes it.
  const std::string doc = text.str(), begin = "<!-- parts: begin -->\n",
                    end = "<!-- parts: end -->";
  const auto from = doc.find(begin), to = doc.find(end);
  // Both positions must be found before substr, since arithmetic on npos would wrap round. With
  // `from` at 100 and `to` at 500, the 22 characters of the marker put the start at 122 and the
  // length at 378.
  ASSERT_NE(from, std::string::npos) << "no " << begin;
  ASSERT_NE(to, std::string::npos) << "no " << end;
  EXPECT_EQ(doc.substr(from + begin.size(), to - from - begin.size()), parts_section())
      << "write this between the markers:\n"
      << parts_section();
}

}  // namespace
}  // namespace engine
