// Scene files: what a sound scene builds, and one error of each kind with
// its file, JSON path and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixture.h"

using rtest::harness;
using rtest::probe;

namespace {

// Feeds scene files to the loader and checks both outcomes: what a sound scene turns into, and
// which errors a faulty one reports. The error tests go through this helper, which expects the
// load to fail and hands back the collected errors under the file name bad.json. A failed load
// must leave the running scene as it was. The last two tests write real scene and template folders
// to a temporary place, because shared templates and the check of a whole folder work from files
// on disk.
std::vector<engine::load_error> errors_of(harness& h, const std::string& json) {
  std::vector<engine::load_error> errors;
  EXPECT_FALSE(h.rt.load_scene_json("bad.json", json, errors)) << json;
  return errors;
}

// The scene covers most kinds of key at once. The back binding names a class and an operation, and
// it loads only because a probe is present in the scene.
TEST(scene_file, settings_parts_and_references_arrive) {
  harness h;
  h.load(
      R"({"camera": {"center": [1, 2], "half_height": 7}, "physics": {"scale": 0.5, "gravity": [0, -3]},
    "background": [0, 0, 0, 1], "back": "probe.tick",
    "entities": [
      {"name": "a", "tag": "ground", "position": [1, 2], "rotation": 30, "scale": [2, 2],
       "sprite": {"art": "craft", "size": [3, 4], "color": [2, 0.5, 0, 1], "layer": 2},
       "components": [{"class": "probe", "n": -4, "f": 3, "b": true, "s": "hi", "target": "@b/c", "tmpl": null}]},
      {"name": "b", "children": [{"name": "c", "label": {"text": "Token:", "align": "left"}}]}]})");
  const engine::scene_settings& s = h.rt.scene();
  EXPECT_FLOAT_EQ(s.camera.half_height, 7.0f);
  EXPECT_FLOAT_EQ(s.physics_scale, 0.5f);
  EXPECT_EQ(s.back_binding, "probe.tick");
  engine::entity& a = h.named("a");
  EXPECT_EQ(a.tag(), "ground");
  EXPECT_FLOAT_EQ(a.rotation(), 30.0f);
  EXPECT_FLOAT_EQ(a.color().r, 2.0f);  // kept unclamped
  EXPECT_EQ(a.sprite()->art, "craft");
  probe& p = *a.get<probe>();
  EXPECT_EQ(p.n, -4);
  EXPECT_FLOAT_EQ(p.f, 3.0f);  // an integer is a fine float
  EXPECT_TRUE(p.b);
  EXPECT_EQ(p.s, "hi");
  // The reference "@b/c" is a path through a parent to its child. It points at an entity listed
  // after the one that uses it, so references must be resolved after the entities are known.
  ASSERT_NE(p.resolve(p.target), nullptr);
  EXPECT_EQ(p.resolve(p.target)->name(), "c");
  // A null in the file is accepted for a template reference and means an empty one.
  EXPECT_TRUE(p.tmpl.empty());
  EXPECT_EQ(h.named("c").label()->alignment, engine::label::align::left);
}

// A button given only its colour darkens when pressed; its own pressed
// colour wins, and a button given neither keeps the defaults.
TEST(scene_file, a_button_without_a_pressed_colour_darkens_its_own) {
  harness h;
  h.load(R"({"entities": [
    {"name": "tinted", "button": {"color": [1, 0.5, 0.2, 0.8]}},
    {"name": "both", "button": {"color": [1, 1, 1, 1], "pressed": [0, 0, 1, 1]}},
    {"name": "plain", "button": {}}]})");
  // The darkening multiplies red, green and blue by 0.65 and leaves alpha alone: 1, 0.5 and 0.2
  // become 0.65, 0.325 and 0.13, while 0.8 stays.
  const engine::rgba tinted = h.named("tinted").button()->pressed;
  EXPECT_FLOAT_EQ(tinted.r, 0.65f);
  EXPECT_FLOAT_EQ(tinted.g, 0.325f);
  EXPECT_FLOAT_EQ(tinted.b, 0.13f);
  EXPECT_FLOAT_EQ(tinted.a, 0.8f);
  EXPECT_FLOAT_EQ(h.named("both").button()->pressed.b, 1.0f);
  EXPECT_FLOAT_EQ(h.named("both").button()->pressed.r, 0.0f);
  // Compared with a default-built button rather than a written number, so the test still holds if
  // the default colour is changed.
  EXPECT_FLOAT_EQ(h.named("plain").button()->pressed.r, engine::button{}.pressed.r);
}

// Each row holds a scene with a single mistake. The path is the exact place of the offending
// value, with array positions counted from 0, and the last text needs only to occur somewhere in
// the message.
TEST(scene_file, each_kind_of_error_names_its_path) {
  struct row {
    const char* json;
    const char* path;
    const char* says;
  } rows[] = {
      {R"({"bogus": 1})", "/bogus", "unknown key"},
      {R"({"entities": [{"name": "a", "colour": 1}]})", "/entities/0/colour", "unknown key"},
      {R"({"entities": [{"name": "a", "sprite": {"art": "x", "tint": 1}}]})",
       "/entities/0/sprite/tint", "unknown key"},
      {R"({"entities": [{"name": "a", "components": [{"class": "nosuch"}]}]})",
       "/entities/0/components/0/class", "unknown component class"},
      {R"({"entities": [{"name": "a", "components": [{"class": "probe", "zz": 1}]}]})",
       "/entities/0/components/0/zz", "no field"},
      {R"({"entities": [{"name": "a", "components": [{"class": "probe", "hidden_field": 1}]}]})",
       "/entities/0/components/0/hidden_field", "not a setting"},
      {R"({"entities": [{"name": "a", "components": [{"class": "probe", "ticks": 1}]}]})",
       "/entities/0/components/0/ticks", "not a setting"},
      {R"({"entities": [{"name": "a", "components": [{"class": "probe", "n": "3"}]}]})",
       "/entities/0/components/0/n", "expected integer"},
      {R"({"entities": [{"name": "a", "components": [{"class": "probe", "n": 1.5}]}]})",
       "/entities/0/components/0/n", "expected integer"},
      {R"({"entities": [{"name": "a", "components": [{"class": "probe", "b": 1}]}]})",
       "/entities/0/components/0/b", "expected boolean"},
      {R"({"entities": [{"name": "a", "position": [1]}]})", "/entities/0/position",
       "expected [x, y]"},
      {R"({"entities": [{"name": "a", "children": [{"name": "b", "components": [{"class": "probe",
          "target": "@Nobody"}]}]}]})",
       "/entities/0/children/0/components/0/target", "no entity named \"Nobody\""},
      {R"({"entities": [{"name": "a", "components": [{"class": "probe", "target": "@a/zz"}]}]})",
       "/entities/0/components/0/target", "no entity named \"a/zz\""},
      {R"({"entities": [{"name": "a", "components": [{"class": "probe", "tmpl": "#none"}]}]})",
       "/entities/0/components/0/tmpl", "no template named \"none\""},
      {R"({"entities": [{"name": "a", "extends": "#none"}]})", "/entities/0/extends",
       "no template named"},
      {R"({"entities": [{"name": "a", "button": {"op": "probe.nothing"}}]})",
       "/entities/0/button/op", "registers no operation \"nothing\""},
      {R"({"entities": [{"name": "a", "button": {"op": "ghost.tick"}}]})", "/entities/0/button/op",
       "unknown component class"},
      {R"({"back": "probe.nothing", "entities": [{"name": "a", "components": [{"class": "probe"}]}]})",
       "/back", "registers no operation"},
      {R"({"back": "probe.tick"})", "/back", "no component of class probe"},
      {R"({"entities": [{"name": "a", "body": {"type": "floaty"}}]})", "/entities/0/body/type",
       "type is dynamic, kinematic or static, not \"floaty\""},
      {R"({"entities": [{"name": "a", "shape": {"form": "hex"}}]})", "/entities/0/shape/form",
       "form is rect, circle or panel, not \"hex\""},
      {R"({"entities": [{"name": "a", "label": {"align": "middle"}}]})", "/entities/0/label/align",
       "align is left, center or right, not \"middle\""},
      {R"({"entities": [{"name": "a", "label": {"align": 2}}]})", "/entities/0/label/align",
       "expected a text"},
      {R"({"entities": [{"name": "a", "slider": []}]})", "/entities/0/slider",
       "expected an object"},
      {R"({"camera": 3})", "/camera", "expected an object"},
      {R"({"camera": {"zoom": 2}})", "/camera/zoom", "unknown key \"zoom\""},
      {R"({"camera": {"half_height": "5"}})", "/camera/half_height", "expected a number"},
      {R"({"physics": {"scale": 0}})", "/physics/scale", "the scale must be above 0"},
      {R"({"physics": {"gravity": [0]}})", "/physics/gravity", "expected [x, y]"},
      {R"({"background": [1, 1]})", "/background", "expected a colour"},
      // Inside a template a reference resolves within the template only.
      {R"({"templates": [{"name": "t", "components": [{"class": "probe", "target": "@a"}]}],
          "entities": [{"name": "a"}]})",
       "/templates/0/components/0/target", "no entity named \"a\""},
  };
  for (const auto& r : rows) {
    // A new runtime for each row keeps one faulty scene from influencing the next.
    harness h;
    auto errors = errors_of(h, r.json);
    // The text after the check is built only when it fails, that is when the count is not 1. The
    // list is then either empty, which is handled, or has a second error to show.
    ASSERT_EQ(errors.size(), 1u) << r.json << "\n" << (errors.empty() ? "" : errors[1].text());
    EXPECT_EQ(errors[0].file, "bad.json");
    EXPECT_EQ(errors[0].path, r.path) << r.json;
    EXPECT_NE(errors[0].message.find(r.says), std::string::npos) << errors[0].text();
  }
}

// The harness scene stays loaded throughout, and the checks at the end look at it after several
// failed loads of different kinds.
TEST(scene_file, errors_carry_lines_and_a_failed_load_changes_nothing) {
  harness h;
  h.load(R"({"entities": [{"name": "keep", "components": [{"class": "probe"}]}]})");
  // The unknown key is on the fourth line of the text, which tells apart the line of the key
  // itself from the line where its entity begins.
  auto errors = errors_of(h, "{\n  \"entities\": [\n    {\"name\": \"a\",\n     \"colour\": 1}]}");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].line, 4);
  EXPECT_EQ(errors[0].text(), "bad.json:4: /entities/0/colour: unknown key \"colour\"");
  errors = errors_of(h, "{\n  \"entities\": [\n  }");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].line, 3);
  EXPECT_NE(errors[0].message.find("malformed JSON"), std::string::npos);
  // Deep nesting is refused with a line, not a crash.
  errors = errors_of(h, R"({"entities": [{"name": "a", "components": [{"class": "probe", "s": )" +
                            std::string(5000, '[') + std::string(5000, ']') + "}]}]}");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("nesting"), std::string::npos);
  EXPECT_EQ(errors[0].line, 1);
  // Templates extending each other in a circle are refused.
  errors = errors_of(
      h, R"({"templates": [{"name": "a", "extends": "#b"}, {"name": "b", "extends": "#a"}],
                            "entities": [{"name": "x", "extends": "#a"}]})");
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].message.find("loop"), std::string::npos);
  // Several errors are all reported.
  errors = errors_of(h, R"({"a": 1, "entities": [{"name": "x", "b": 2}]})");
  EXPECT_EQ(errors.size(), 2u);
  // The name is still the one the harness loaded under, not bad.json, and the old entity can still
  // be found.
  EXPECT_EQ(h.rt.scene_name(), "test");
  EXPECT_NE(h.rt.find_by_name("keep"), nullptr);
  // The harness emptied the journal after its load, so an empty journal also shows that nothing
  // from the refused scenes was awoken.
  EXPECT_EQ(rtest::journal().size(), 0u);  // no on_remove for the kept scene
}

// Objects merge key by key, so the sprite takes the new art but keeps layer 3. A component is
// matched by its class: the probe gets n from the entity and keeps "base" from the template, and
// the adder, which has no match, is appended.
TEST(scene_file, extends_merges_objects_replaces_arrays_and_appends_components) {
  harness h;
  h.load(R"({"templates": [{"name": "letter", "tag": "enemy", "position": [1, 1],
      "sprite": {"art": "a1", "layer": 3}, "colliders": [{"box": [1, 1]}, {"circle": 1}],
      "components": [{"class": "probe", "n": 1, "s": "base"}]}],
    "entities": [{"name": "mine", "extends": "#letter", "sprite": {"art": "a2"}, "colliders": [{"circle": 0.5}],
      "components": [{"class": "probe", "n": 2}, {"class": "adder"}]}]})");
  engine::entity& e = h.named("mine");
  EXPECT_EQ(e.tag(), "enemy");
  EXPECT_EQ(e.sprite()->art, "a2");
  EXPECT_EQ(e.sprite()->layer, 3);
  // Two components and not three: the entity's probe was merged into the template's instead of
  // being added beside it.
  ASSERT_EQ(e.components().size(), 2u);
  probe& p = *e.get<probe>();
  EXPECT_EQ(p.n, 2);
  EXPECT_EQ(p.s, "base");
  ASSERT_NE(h.rt.physics(), nullptr);
  EXPECT_EQ(h.rt.physics()->body_count(), 1);  // a static body for its one collider
}

TEST(check_all, reports_every_file_with_its_errors) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps test programs that run at the same time out of each
  // other's files.
  fs::path dir = fs::temp_directory_path() / ("rt-check-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "templates");
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before
  // the runtime reads it.
  auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
  write(dir / "scenes" / "good.json",
        R"({"entities": [{"name": "g", "components": [{"class": "probe", "tmpl": "#shared"}]}]})");
  write(dir / "scenes" / "bad.json",
        R"({"entities": [{"name": "b", "extends": "#shared", "oops": 1}]})");
  write(dir / "templates" / "shared.json",
        R"({"templates": [{"name": "shared", "components": [{"class": "probe"}]},
    {"name": "broken", "components": [{"class": "probe", "n": true}]}]})");
  engine::runtime rt(rtest::classes(), {dir.string(), 1});
  // The names come back sorted and without their extension, although good.json was written first.
  EXPECT_EQ(rt.scene_names(), (std::vector<std::string>{"bad", "good"}));
  std::vector<engine::load_error> errors;
  EXPECT_FALSE(rt.check_all(errors));
  // The broken template is reported once, although both scenes can see it, and the scenes' errors
  // come before the templates'.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].file, (dir / "scenes" / "bad.json").string());
  EXPECT_EQ(errors[0].path, "/entities/0/oops");
  EXPECT_EQ(errors[1].file, (dir / "templates" / "shared.json").string());
  EXPECT_EQ(errors[1].path, "/templates/1/components/0/n");
  errors.clear();
  // One broken template in a shared file does not stop a scene from loading, nor its sound
  // neighbour from being spawned.
  ASSERT_TRUE(rt.load_scene_now("good", errors));
  probe& p = *rt.find_by_name("g")->get<probe>();
  engine::entity* s = p.spawn(p.tmpl, {}, 0.0f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name(), "shared(Clone)");
  // A scene without a file makes the load return false, as a faulty file does; it does not throw.
  EXPECT_FALSE(rt.load_scene_now("nosuch", errors));

  // A folder with no scenes (a wrong or unreadable assets folder) is no sound game.
  fs::remove_all(dir / "scenes");
  // A second runtime is made on the folder as it is now, with the scenes gone but the templates
  // still there. Templates alone are not enough to pass the check.
  engine::runtime empty(rtest::classes(), {dir.string(), 1});
  errors.clear();
  EXPECT_FALSE(empty.check_all(errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].message, "no scene files (.json) found");
  fs::remove_all(dir);
}

// Templates are built when first spawned: each the same as if the whole set
// were built at load, whichever scene asks first. A shared one that does not
// build on its own never spawns; a scene's own that takes a shared one's
// name is what the shared ones extending it see, in that scene only.
TEST(scene_templates, build_on_first_spawn_as_the_whole_set_would) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("rt-templates-" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "templates");
  auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(p) << text; };
  write(dir / "templates" / "shared.json", R"({"templates": [
    {"name": "base", "components": [{"class": "probe", "n": 1}]},
    {"name": "child", "extends": "#base", "components": [{"class": "probe", "s": "shared"}]},
    {"name": "needs", "extends": "#sceneonly"},
    {"name": "broken", "components": [{"class": "probe", "n": true}]}]})");
  write(dir / "scenes" / "own.json", R"({"templates": [
    {"name": "sceneonly", "components": [{"class": "probe", "n": 7}]}], "entities": []})");
  write(dir / "scenes" / "shadow.json", R"({"templates": [
    {"name": "base", "components": [{"class": "probe", "n": 5}]}], "entities": []})");
  write(dir / "scenes" / "plain.json", R"({"entities": []})");
  engine::runtime rt(rtest::classes(), {dir.string(), 1});
  struct row {
    const char* scene;
    const char* tmpl;
    int n;  // -1: cannot be spawned
    const char* s;
  };
  // The order of the rows matters. The shadow scene comes first and makes child from its own base,
  // so n is 5; the plain scene then has to get 1 from the shared base, which would fail if the
  // first result were reused. In the own scene needs stays unspawnable even though sceneonly
  // exists there, because it does not build from the shared set alone.
  const row rows[] = {
      {"shadow", "child", 5, "shared"}, {"shadow", "base", 5, "plain"},
      {"shadow", "needs", -1, ""},      {"plain", "child", 1, "shared"},
      {"plain", "needs", -1, ""},       {"plain", "broken", -1, ""},
      {"own", "needs", -1, ""},         {"own", "child", 1, "shared"},
      {"own", "sceneonly", 7, "plain"}, {"own", "nosuch", -1, ""},
  };
  for (const row& r : rows) {
    std::vector<engine::load_error> errors;
    // Rows for the same scene follow each other and share one load, so later templates are built
    // in a scene where others have already been spawned.
    if (rt.scene_name() != r.scene) {
      ASSERT_TRUE(rt.load_scene_now(r.scene, errors)) << r.scene;
    }
    engine::entity* e = rt.spawn(engine::template_ref{r.tmpl}, {}, 0.0f);
    // Adds the scene and template names to any failure reported in the rest of this round, since
    // the checks below do not say which row they belong to.
    SCOPED_TRACE(std::string(r.scene) + " #" + r.tmpl);
    // A negative n marks a row where no entity may appear. The loop moves on there, since there is
    // no component to inspect and the row's text has no meaning.
    if (r.n < 0) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->get<probe>(), nullptr);
    EXPECT_EQ(e->get<probe>()->n, r.n);
    EXPECT_EQ(e->get<probe>()->s, r.s);
  }
  fs::remove_all(dir);
}

}  // namespace
