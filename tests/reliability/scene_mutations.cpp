// Bad scene data: every real scene file, damaged in many ways, fed to the
// loader with the whole game's classes. Each damaged file either loads (the
// damage happened to be harmless) or is refused with errors that name the
// file and a place in it; the scene that was running stays, and frames go
// on running afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene_loader.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string assets_dir() {
  const char* env = std::getenv("ALIFTAXI_ASSETS");
  return env ? env : "assets";
}

std::vector<std::string> scene_names() {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::path(assets_dir()) / "scenes", ec))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct mutation {
  std::string what;  // for the failure message
  std::string text;
};

// JSON pointers of every value in the document, in document order.
void pointers(const json& j, const std::string& at, std::vector<std::string>& out) {
  out.push_back(at);
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string key = it.key();
      std::string esc;
      for (char c : key) esc += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
      pointers(it.value(), at + "/" + esc, out);
    }
  else if (j.is_array())
    for (std::size_t i = 0; i < j.size(); ++i) pointers(j[i], at + "/" + std::to_string(i), out);
}

// A value of another kind than `v`.
json wrong_kind(const json& v) {
  if (v.is_number()) return "seven";
  if (v.is_string()) return 7;
  if (v.is_boolean()) return json::array();
  if (v.is_array()) return json::object();
  if (v.is_object()) return 3.5;
  return true;  // null
}

std::string nested(int depth, bool objects) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += objects ? "{\"a\":" : "[";
  s += "1";
  for (int i = 0; i < depth; ++i) s += objects ? "}" : "]";
  return s;
}

// Every kind of damage to one scene file. Value edits pick a spread of the
// file's values so each file gets a few dozen loads, not thousands.
std::vector<mutation> mutations_of(const std::string& text, std::uint64_t seed) {
  std::vector<mutation> out;
  std::mt19937_64 rng(seed);

  for (double at : {0.0, 0.01, 0.25, 0.5, 0.75, 0.99})
    out.push_back({"cut at " + std::to_string(at),
                   text.substr(0, static_cast<std::size_t>(at * text.size()))});
  out.push_back({"last byte cut", text.substr(0, text.size() - 1)});

  const json doc = json::parse(text);
  std::vector<std::string> all;
  pointers(doc, "", all);
  all.erase(all.begin());  // the root itself

  auto edit = [&](const std::string& what, const std::string& ptr,
                  const std::function<void(json&)>& f) {
    json copy = doc;
    f(copy.at(json::json_pointer(ptr)));
    out.push_back({what + " at " + ptr, copy.dump(1)});
  };

  // Wrong kinds of value, spread over the file.
  const std::size_t step = std::max<std::size_t>(1, all.size() / 16);
  for (std::size_t i = rng() % step; i < all.size(); i += step)
    edit("wrong kind", all[i], [](json& v) { v = wrong_kind(v); });

  // References to entities and templates renamed so they name nothing.
  for (const auto& p : all) {
    const json& v = doc.at(json::json_pointer(p));
    if (v.is_string()) {
      const std::string s = v.get<std::string>();
      if (!s.empty() && (s[0] == '@' || s[0] == '#'))
        edit("reference renamed", p, [](json& r) { r = r.get<std::string>() + " gone"; });
    }
  }

  // Numbers far out of range, in place of some of the file's numbers.
  std::vector<std::string> numbers;
  for (const auto& p : all)
    if (doc.at(json::json_pointer(p)).is_number()) numbers.push_back(p);
  const std::size_t nstep = std::max<std::size_t>(1, numbers.size() / 4);
  for (std::size_t i = rng() % nstep; i < numbers.size(); i += nstep) {
    edit("1e300", numbers[i], [](json& v) { v = 1e300; });
    edit("-1e300", numbers[i], [](json& v) { v = -1e300; });
    edit("2^63", numbers[i], [](json& v) { v = std::uint64_t{1} << 63; });
    edit("-2^63", numbers[i], [](json& v) { v = std::numeric_limits<std::int64_t>::min(); });
  }
  // Numbers the parser cannot hold at all: written as text.
  if (!numbers.empty()) {
    json copy = doc;
    copy.at(json::json_pointer(numbers.front())) = "@@";
    std::string s = copy.dump(1);
    const auto at = s.find("\"@@\"");
    out.push_back({"1e999 at " + numbers.front(), s.replace(at, 4, "1e999")});
  }

  // Deep nesting, in place of a value and as the whole file.
  for (bool objects : {false, true}) {
    const std::string deep = nested(5000, objects);
    const std::string kind = objects ? "objects" : "arrays";
    {
      json copy = doc;
      copy.at(json::json_pointer(all[rng() % all.size()])) = "@@";
      std::string s = copy.dump(1);
      const auto at = s.find("\"@@\"");
      out.push_back({"5000 nested " + kind + " as a value", s.replace(at, 4, deep)});
    }
    out.push_back({"5000 nested " + kind + " as the file", deep});
    out.push_back({"100000 unclosed " + kind, std::string(100000, objects ? '{' : '[')});
  }

  // Binary garbage: a whole file of it, some spliced in, bytes flipped.
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  out.push_back({"garbage file", garbage});
  out.push_back({"empty file", ""});
  out.push_back({"garbage spliced in", text.substr(0, text.size() / 2) + garbage.substr(0, 64) +
                                           text.substr(text.size() / 2)});
  for (int n = 0; n < 4; ++n) {
    std::string flipped = text;
    for (int k = 0; k < 4; ++k) flipped[rng() % flipped.size()] = static_cast<char>(rng());
    out.push_back({"bytes flipped #" + std::to_string(n), flipped});
  }
  // Bad UTF-8 and a NUL inside a name.
  if (auto at = text.find("\"name\": \""); at != std::string::npos) {
    std::string s = text;
    s.insert(at + 9, std::string("\xff\xfe\0x", 4));
    out.push_back({"bad bytes in a name", s});
  }
  return out;
}

// A fresh headless game on one real scene, as the app runs it.
struct headless_game {
  engine::runtime rt{game::game_classes(), {assets_dir(), 7}};
  headless_game() {
    rt.set_log_sink([](const std::string&) {});
  }
};

void run_frames(engine::runtime& rt, int n) {
  for (int i = 0; i < n; ++i) rt.frame(1.0 / 60.0);
}

class bad_scene_data : public testing::TestWithParam<std::string> {};

TEST_P(bad_scene_data, is_refused_with_file_and_place_or_loads_and_runs) {
  const std::string name = GetParam();
  std::string text;
  ASSERT_TRUE(engine::read_text_file(
      (fs::path(assets_dir()) / "scenes" / (name + ".json")).string(), text));

  headless_game g;
  std::vector<engine::load_error> errors;
  ASSERT_TRUE(g.rt.load_scene_json(name, text, errors)) << errors.front().text();
  run_frames(g.rt, 3);

  int refused = 0, loaded = 0;
  for (const mutation& m : mutations_of(text, std::hash<std::string>{}(name))) {
    SCOPED_TRACE(name + ": " + m.what);
    // ALIFTAXI_TRACE=1 names each damage before it loads: the last one named stopped the process.
    if (std::getenv("ALIFTAXI_TRACE"))
      std::fprintf(stderr, "%s: %s\n", name.c_str(), m.what.c_str());
    const std::size_t live_before = g.rt.entities_in_order().size();
    errors.clear();
    if (g.rt.load_scene_json(name, m.text, errors)) {
      ++loaded;
      run_frames(g.rt, 10);
      continue;
    }
    ++refused;
    ASSERT_FALSE(errors.empty()) << "refused without saying why";
    for (const auto& e : errors) {
      EXPECT_EQ(e.file, name) << e.text();
      EXPECT_TRUE(!e.path.empty() || e.line > 0) << "no place named: " << e.text();
      EXPECT_FALSE(e.message.empty()) << e.text();
      EXPECT_EQ(e.text().find('\n'), std::string::npos) << "more than one line: " << e.text();
    }
    // The running scene is untouched and goes on.
    EXPECT_EQ(g.rt.scene_name(), name);
    EXPECT_EQ(g.rt.entities_in_order().size(), live_before);
    run_frames(g.rt, 2);
  }
  // Truncations and garbage alone guarantee refusals.
  EXPECT_GT(refused, 10);
  // The original still loads after all of that.
  errors.clear();
  EXPECT_TRUE(g.rt.load_scene_json(name, text, errors));
  run_frames(g.rt, 3);
  RecordProperty("loaded", loaded);
  RecordProperty("refused", refused);
}

INSTANTIATE_TEST_SUITE_P(every_scene, bad_scene_data, testing::ValuesIn(scene_names()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

// Damaged shared templates reach every scene: a broken template file must not
// take a sound scene down with it, and must be reported by the full check.
TEST(bad_template_data, broken_shared_template_is_reported_by_the_check) {
  const fs::path tmp =
      fs::temp_directory_path() / ("aliftaxi-bad-templates-" + std::to_string(::getpid()));
  fs::remove_all(tmp);
  fs::copy(assets_dir(), tmp, fs::copy_options::recursive);
  const fs::path victim = tmp / "templates" / "taxi_hud.json";
  ASSERT_TRUE(fs::exists(victim));
  std::string text;
  ASSERT_TRUE(engine::read_text_file(victim.string(), text));
  { std::ofstream(victim, std::ios::binary | std::ios::trunc) << text.substr(0, text.size() / 2); }
  engine::runtime rt(game::game_classes(), {tmp.string(), 1});
  rt.set_log_sink([](const std::string&) {});
  std::vector<engine::load_error> errors;
  EXPECT_FALSE(rt.check_all(errors));
  bool named = false;
  for (const auto& e : errors) named = named || e.file.find("taxi_hud.json") != std::string::npos;
  EXPECT_TRUE(named) << "no error names the broken template file";
  // A scene without that template still loads and runs.
  errors.clear();
  EXPECT_TRUE(rt.load_scene_now("sandbox", errors))
      << (errors.empty() ? "" : errors.front().text());
  run_frames(rt, 5);
  fs::remove_all(tmp);
}

}  // namespace
