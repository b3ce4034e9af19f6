// The command line: every option, and one clear line for each bad one.
#include "platform/host/cli.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Feeds argument lists to the command line parser and checks either the options it fills in or the
// error it gives. The lists hold only the arguments, without a program name, and each call parses
// afresh, so options that exclude each other are tried in separate calls. Good lines are checked
// field by field, bad ones through a table of arguments and expected messages.
cli_parse parse(std::vector<std::string> args) { return parse_command_line(args); }

TEST(command_line, defaults_without_options) {
  const cli_parse p = parse({});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.options.scene, "boot");
  EXPECT_EQ(p.options.seed, 1u);
  EXPECT_FALSE(p.options.console);
  EXPECT_TRUE(p.options.data_dir.empty());
}

TEST(command_line, every_option_is_read) {
  // Values are given both ways, after a space and after an equals sign. --strict and --render are
  // accepted here only because --console is present.
  const cli_parse p = parse({"--console", "--strict", "--render", "--data-dir", "/tmp/d",
                             "--seed=3", "--scene", "title", "--mute", "--fps", "--fullscreen"});
  ASSERT_TRUE(p.ok) << p.error;
  const cli_options& o = p.options;
  EXPECT_TRUE(o.console && o.strict && o.render && o.mute && o.fps && o.fullscreen);
  EXPECT_EQ(o.data_dir, "/tmp/d");
  EXPECT_EQ(o.seed, 3u);
  EXPECT_EQ(o.scene, "title");
  // Tells a scene that was asked for from the default one, which the name alone could not do if
  // someone asked for "boot".
  EXPECT_TRUE(o.scene_given);
  const cli_parse rec = parse({"--record", "session.rec"});
  ASSERT_TRUE(rec.ok) << rec.error;
  EXPECT_EQ(rec.options.record, "session.rec");
  // --speed and --until need --replay, which may run with --console, unlike --record.
  const cli_parse rep =
      parse({"--replay=session.rec", "--console", "--speed", "4", "--until", "40.5"});
  ASSERT_TRUE(rep.ok) << rep.error;
  EXPECT_EQ(rep.options.replay, "session.rec");
  // 4 and 40.5 have exact binary forms, so comparing doubles for equality holds.
  EXPECT_EQ(rep.options.speed, 4.0);
  EXPECT_EQ(rep.options.until, 40.5);
  EXPECT_TRUE(parse({"--check"}).options.check);
  EXPECT_TRUE(parse({"--help"}).options.help);
  EXPECT_TRUE(parse({"--version"}).options.version);
}

TEST(command_line, bad_options_name_what_is_wrong) {
  struct row {
    std::vector<std::string> args;
    const char* error;
  };
  // Each row breaks one rule, so that its message is the one reported. In the row with "-4" the
  // text after --seed is taken as its value and refused as a number, not reported as an unknown
  // option, and "12x" shows that digits followed by other text are refused too.
  const row rows[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"stray"}, "unexpected argument \"stray\""},
      {{"--seed"}, "option --seed needs a value"},
      {{"--seed", "-4"}, "option --seed needs a whole number"},
      {{"--seed", "12x"}, "option --seed needs a whole number"},
      {{"--data-dir="}, "option --data-dir needs a non-empty value"},
      {{"--console=yes"}, "option --console takes no value"},
      {{"--strict"}, "option --strict needs --console"},
      {{"--render"}, "option --render needs --console"},
      {{"--check", "--console"}, "options --check and --console do not go together"},
      {{"--speed", "2"}, "option --speed needs --replay"},
      {{"--until", "3"}, "option --until needs --replay"},
      {{"--replay", "r", "--speed", "0"}, "option --speed needs a number above 0, got \"0\""},
      {{"--replay", "r", "--until", "-1"}, "option --until needs a number of seconds from 0"},
      {{"--replay", "r", "--until", "soon"}, "option --until needs a number of seconds from 0"},
      {{"--record", "a", "--replay", "b"}, "options --record and --replay do not go together"},
      {{"--record", "a", "--console"}, "option --record needs the window (not --console)"},
      {{"--replay", "b", "--seed", "2"}, "option --replay takes its seed from the recording"},
      {{"--replay", "b", "--scene", "title"},
       "option --replay takes its first scene from the recording"},
      {{"--verify", "run.rec"}, "option --verify needs --board"},
      {{"--board", "shooter"}, "option --board needs --verify"},
      {{"--verify", "run.rec", "--board", "moon"}, "no ranking board named \"moon\""},
      {{"--verify", "run.rec", "--board", "0", "--console"},
       "option --verify takes only --board and --data-dir"},
      {{"--verify", "run.rec", "--board", "0", "--seed", "3"},
       "option --verify takes only --board and --data-dir"},
  };
  for (const row& r : rows) {
    const cli_parse p = parse(r.args);
    // Every row needs at least one argument, because the failure message reads the first.
    EXPECT_FALSE(p.ok) << r.args[0];
    // rfind from position 0 matches only at the start, so a row may give just the beginning of a
    // message and leave out its tail. A failure here does not stop the loop, so the remaining rows
    // are still checked.
    EXPECT_EQ(p.error.rfind(r.error, 0), 0u) << p.error;
  }
}

}  // namespace
}  // namespace engine
