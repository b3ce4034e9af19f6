// Hostile console lines against the real game on a taxi stage: every command
// with the wrong number or kind of words, bad quoting, binary bytes, very
// long lines, and thousands of random lines. Nothing crashes, every line gets
// at most one answer of one line, and a line answered with an error leaves
// the store, the entities and the clock as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game_classes.h"
#include "platform/console/console.h"
#include "platform/console/words.h"
#include "platform/runtime/runtime.h"
#include "platform/services/local_services.h"
#include "platform/store/store.h"

namespace {

std::string assets_dir() {
  const char* env = std::getenv("ALIFTAXI_ASSETS");
  return env ? env : "assets";
}

const char* const stage = "kabukityounight";

class hostile_console : public testing::Test {
 protected:
  hostile_console()
      : rt(game::game_classes(), {assets_dir(), 1}), services({}, [](const std::string&) {}) {
    rt.set_log_sink([](const std::string&) {});
    rt.set_store(engine::make_memory_store());
    rt.set_services(services.interfaces());
    con = std::make_unique<engine::console>(rt, &services);
    // A first launch on the title writes the starting keys; then the stage.
    for (const char* line : {"load title", "frame 5", "load kabukityounight", "frame 120"})
      EXPECT_EQ(say(line), "ok") << line;
  }
  ~hostile_console() override {
    con.reset();
    rt.set_services({});
  }

  std::string say(std::string_view line) {
    auto a = con->execute(line);
    return a ? *a : "(no answer)";
  }

  // What an error must not change: every stored key and value, every live
  // entity with its place, the scene, its components and the clock speed.
  std::string state() {
    std::string s =
        say("scene") + "\n" + say("speed") + "\n" + say("components") + "\n" + say("list") + "\n";
    for (const std::string& k : rt.store().keys())
      s += k + "=" + say("store get " + engine::quote_word(k)) + "\n";
    return s;
  }

  // The line must answer an error and change nothing.
  void expect_refused(const std::string& line) {
    const std::string before = state();
    const std::string answer = say(line);
    EXPECT_EQ(answer.rfind("error: ", 0), 0u)
        << "line: " << printable(line) << "\nanswer: " << answer;
    EXPECT_EQ(answer.find('\n'), std::string::npos) << printable(line);
    EXPECT_EQ(state(), before) << "an error changed the game: " << printable(line);
  }

  static std::string printable(const std::string& line) {
    std::string out;
    for (unsigned char c : line.substr(0, 200))
      out += (c >= 0x20 && c < 0x7f) ? std::string(1, static_cast<char>(c))
                                     : "\\x" + std::to_string(c);
    return line.size() > 200 ? out + "... (" + std::to_string(line.size()) + " bytes)" : out;
  }

  engine::runtime rt;
  engine::local_services services;
  std::unique_ptr<engine::console> con;
};

TEST_F(hostile_console, every_command_with_wrong_words_is_refused_and_changes_nothing) {
  const std::vector<std::string> lines = {
      // unknown commands and names
      "jump",
      "LOAD title",
      "frame\xc2\xa0"
      "1",
      "store drop",
      "ads bogus",
      "review bogus",
      "get nosuchclass.field",
      "get mencou.nosuchfield",
      "get mencou",
      "get .",
      "get mencou.",
      "set nosuchclass.x 1",
      "set mencou.nosuch 1",
      "call mencou.nosuchop",
      "call nosuch.op",
      "press nosuch.op",
      "press mencou.nosuchop",
      "press titlesean.LoadingNewScene.x",
      "text nosuchclass",
      "shown mencou.nosuch",
      "color nosuchclass",
      "move nobody 1 2",
      "contact nobody player",
      "contact player player",
      "collide player",
      // wrong arity
      "load",
      "load title extra",
      "scene now",
      "components all",
      "frame 1 0.1 extra",
      "run",
      "run 1 0.1 x",
      "press",
      "press a.b c",
      "call",
      "call a.b c",
      "pointer",
      "pointer down up",
      "get",
      "get a.b c",
      "set mencou.mencount",
      "set mencou.mencount 1 2",
      "text",
      "shown",
      "color",
      "list a b",
      "count a b",
      "move player 1",
      "move player 1 2 3",
      "contact",
      "speed 2",
      "store",
      "store get",
      "store get a b",
      "store set k int",
      "store set k int 1 2",
      "store clear now",
      "store keys all",
      "sounds all",
      "log all",
      "ads",
      "ads calls x",
      "ads initialized x",
      "ads loaded",
      "ads show-complete Rewarded_Android",
      "review",
      "review calls x",
      "ranking all",
      "seed 1 2",
      "shuffle",
      "shuffle 1 2",
      "screenshot",
      "screenshot a b",
      // wrong kinds of value
      "frame x",
      "frame -1",
      "frame 1.5",
      "frame 0x10",
      "frame 99999999999999999999999",
      "frame 1000001",
      "frame 1 -0.1",
      "frame 1 nan",
      "frame 1 inf",
      "frame 1 1e309",
      "run -1",
      "run nan",
      "run inf",
      "run 1e300",
      "run 1 0",
      "run 1 -1",
      "run 100000 0.0001",
      "set passcou.count x",
      "set passcou.count 1.5",
      "set passcou.count 2147483648",
      "set passcou.count -2147483649",
      "set passcou.count 1e3",
      "set passcou.count true",
      "set mencou.mencount x",
      "set mencou.mencount nan",
      "set mencou.mencount inf",
      "set mencou.mencount 1e39",
      "set mencou.mencount true",
      "set mencou.mencount 0x1p3",
      "move player x 1",
      "move player 1 nan",
      "move player inf 0",
      "move player 1e39 0",
      "store set k int x",
      "store set k int 1.5",
      "store set k int 4294967296",
      "store set k float abc",
      "store set k float nan",
      "store set k float inf",
      "store set k float 1e39",
      "store set k text 1",
      "store set \"\" int 1",
      "seed x",
      "seed -1",
      "shuffle x",
      "shuffle -1",
      "pointer sideways",
      // scene names that are not scenes, including paths
      "load nosuchscene",
      "load ../scenes/title",
      "load /etc/passwd",
      "load title.json",
      "load scenes/title",
      "load \"\"",
      "load .",
      "load ..",
      "load \"title \"",
      // screenshots need an offscreen presenter; never a file written by a bad line
      "screenshot /tmp/aliftaxi-hostile.png",
      // quoting
      "get \"mencou.mencount",
      "get mencou.mencount\"",
      "\"",
      "\"\"\"",
      "get \"a\"b",
      "get \"\\q\"",
      "get \"\\",
      "store get \"a\\\"",
      "list \"*",
      // not text: control characters, bad UTF-8, NUL
      std::string("store get a\0b", 13),
      "store get \x01",
      "list \x1b[2J",
      "scene\x7f",
      "get \xff\xfe",
      "list \xc3",
      "list \xe2\x82",
      "list \xed\xa0\x80",
      "list \xc0\xaf",
      "store set k\r\n int 1",
  };
  for (const std::string& line : lines) expect_refused(line);
  EXPECT_EQ(say("scene"), stage);
}

TEST_F(hostile_console, very_long_lines_are_refused_whole) {
  for (std::size_t n : {engine::max_line_length + 1, std::size_t{1} << 20}) {
    expect_refused("store set " + std::string(n, 'k') + " int 1");
    expect_refused("list " + std::string(n, '*'));
    expect_refused(std::string(n, '"'));
  }
  // Many words within the limit: answered, one line, nothing changed.
  std::string many = "count";
  while (many.size() + 2 < engine::max_line_length) many += " a";
  expect_refused(many);
  // The stream reader cuts a long line, skips its rest, and reads on.
  std::istringstream in("list " + std::string(engine::max_line_length * 3, 'x') +
                        "\nscene\nquit\n");
  std::ostringstream out;
  EXPECT_EQ(con->run(in, out), 0);
  std::istringstream answers(out.str());
  std::string first, second, extra;
  ASSERT_TRUE(std::getline(answers, first));
  ASSERT_TRUE(std::getline(answers, second));
  EXPECT_EQ(first.rfind("error: ", 0), 0u) << first;
  EXPECT_EQ(second, stage);
  EXPECT_FALSE(std::getline(answers, extra)) << "more answers than lines";
}

// Random lines built from the console's own words, the stage's names and
// numbers of every kind, mixed with random bytes. Lines that happen to be
// sound commands may change the game; lines answered with an error may not.
TEST_F(hostile_console, random_lines_never_crash_and_errors_change_nothing) {
  const char* env = std::getenv("ALIFTAXI_LONG");
  const int count = env && *env == '1' ? 40000 : 3000;
  const std::vector<std::string> commands = {
      "load",    "scene",   "components", "press",   "call",      "pointer", "get",
      "set",     "text",    "shown",      "color",   "list",      "count",   "move",
      "contact", "collide", "speed",      "store",   "sounds",    "log",     "ads",
      "review",  "ranking", "seed",       "shuffle", "screenshot"};
  std::vector<std::string> vocab = {
      "load",
      "scene",
      "components",
      "press",
      "call",
      "pointer",
      "get",
      "set",
      "text",
      "shown",
      "color",
      "list",
      "count",
      "move",
      "contact",
      "collide",
      "speed",
      "store",
      "get",
      "set",
      "clear",
      "keys",
      "int",
      "float",
      "sounds",
      "log",
      "ads",
      "review",
      "ranking",
      "seed",
      "shuffle",
      "off",
      "screenshot",
      "calls",
      "down",
      "up",
      "initialized",
      "loaded",
      "show-complete",
      "COMPLETED",
      "Rewarded_Android",
      "request-done",
      "launch-done",
      "true",
      "false",
      "none",
      "0",
      "1",
      "-1",
      "2147483647",
      "-2147483648",
      "4294967296",
      "1e300",
      "-1e300",
      "nan",
      "inf",
      "0.5",
      "1e-45",
      "\"\"",
      "\"a b\"",
      "\"\\\"\"",
      "*",
      "?",
      "player",
      "Result",
      "DeadZone",
      "title",
      "kabukityounight",
      "playtoken",
      "mencou.mencount",
      "jump5.jump",
      "resultbutton.result",
      "mencou.nosuch",
      "scocou.score",
      "passcou.count",
  };
  // Classes and their members as the game registers them, and the stage's entities.
  for (engine::entity* e : rt.entities_in_order())
    for (const auto& comp : e->components()) vocab.push_back(comp->class_name());
  for (const auto& [name, c] : rt.classes().all()) {
    if (std::find(vocab.begin(), vocab.end(), name) == vocab.end()) continue;  // live classes only
    for (const auto& f : c.fields) vocab.push_back(c.name + "." + f.name);
    for (const auto& o : c.ops) vocab.push_back(c.name + "." + o.name);
  }
  for (engine::entity* e : rt.entities_in_order()) vocab.push_back(engine::quote_word(e->name()));

  std::mt19937_64 rng(20261223);
  auto pick = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
  std::string before = state();
  int errors = 0;
  for (int i = 0; i < count; ++i) {
    std::string line;
    const int words = 1 + static_cast<int>(rng() % 5);
    for (int k = 0; k < words; ++k) {
      if (k) line += rng() % 8 ? " " : std::string(1 + rng() % 3, ' ');
      if (k == 0 && rng() % 10) {  // mostly a real command first
        line += pick(commands);
        continue;
      }
      switch (rng() % 10) {
        case 0: {  // random bytes
          const int n = 1 + static_cast<int>(rng() % 12);
          for (int b = 0; b < n; ++b) line += static_cast<char>(rng());
          break;
        }
        case 1:
          line += "\"";
          break;  // an unbalanced quote
        default:
          line += pick(vocab);
      }
    }
    // Time only moves in `frame` and `run`; keep random lines from running the
    // stage for a million frames (the arity and value tests cover those two).
    if (line.rfind("frame", 0) == 0 || line.rfind("run", 0) == 0) continue;
    SCOPED_TRACE(printable(line));
    const auto answer = con->execute(line);
    if (con->quit_requested()) break;
    if (!answer) continue;
    ASSERT_EQ(answer->find('\n'), std::string::npos) << *answer;
    if (answer->rfind("error: ", 0) == 0) {
      ++errors;
      const std::string after = state();
      ASSERT_EQ(after, before) << "an error changed the game";
    } else {
      before = state();
    }
    if (rt.scene_name() != stage) {  // a sound `load` or a scene button: back to the stage
      ASSERT_EQ(say(std::string("load ") + stage), "ok");
      before = state();
    }
  }
  EXPECT_GT(errors, count / 4);
  // The game still runs.
  EXPECT_EQ(say("frame 60"), "ok");
}

}  // namespace
