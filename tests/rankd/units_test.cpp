// The small pieces rankd's answers rest on: names, settings, value bounds,
// the read cache.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "boards.h"
#include "kit/temp_folder.h"
#include "names.h"
#include "read_cache.h"
#include "settings.h"

namespace rankd_test {
namespace {

TEST(names, are_kept_in_nfc_and_refused_when_empty_long_or_carrying_controls) {
  struct row {
    const char* given;
    const char* kept;  // nullptr: refused
  } rows[] = {
      {"Layla", "Layla"},
      {"Le\xcc\x81"
       "a",
       "L\xc3\xa9"
       "a"},  // e + combining acute -> é
      {"ليلى", "ليلى"},
      {"さくら", "さくら"},
      {"abcdefghijklmnop", "abcdefghijklmnop"},  // 16
      {"abcdefghijklmnopq", nullptr},            // 17
      {"\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84"
       "\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84",
       "\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84"
       "\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84\xd9\x84"},  // 16 letters, 32 bytes
      {"", nullptr},
      {" \xe3\x80\x80", nullptr},  // spaces only (one ideographic)
      {"a\tb", nullptr},
      {"a\xe2\x80\xae"
       "b",
       nullptr},  // RLO
      {"a\xe2\x81\xa6"
       "b",
       nullptr},              // LRI
      {"\xff\xfe", nullptr},  // not UTF-8
  };
  // Rows with a null kept must be refused with a reason; the others must come back exactly as
  // kept.
  for (const auto& r : rows) {
    rankd::name_check c = rankd::check_name(r.given);
    if (r.kept == nullptr) {
      EXPECT_FALSE(c.name) << r.given;
      EXPECT_FALSE(c.why.empty()) << r.given;
    } else {
      ASSERT_TRUE(c.name) << r.given << ": " << c.why;
      // Compared byte for byte, so the decomposed e of three bytes, 65 cc 81, has to come back as
      // the two bytes c3 a9.
      EXPECT_EQ(*c.name, r.kept);
    }
  }
}

// "rankd" stands where a program's own name goes, and the arguments follow it. The pointers borrow
// args' strings, which last until the parser has returned.
rankd::parsed_settings parse(std::vector<std::string> args) {
  std::vector<const char*> argv = {"rankd"};
  for (const auto& a : args) argv.push_back(a.c_str());
  return rankd::parse_settings(static_cast<int>(argv.size()), argv.data());
}

TEST(settings, come_from_a_file_where_the_command_line_wins_and_a_bad_one_is_named) {
  test_kit::temp_folder folder;
  std::string file = (folder.path / "rankd.conf").string();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before parse reads it.
  std::ofstream(file)
      << "# the service\nport = 9000\nsentinels = 127.0.0.1:26379, 127.0.0.1:26380\nworkers=4\n";
  auto s = parse({"--config", file, "--port", "9100"});
  ASSERT_TRUE(s.error.empty()) << s.error;
  EXPECT_EQ(s.value.port, 9100);
  EXPECT_EQ(s.value.workers, 4);
  ASSERT_EQ(s.value.sentinels.size(), 2u);
  EXPECT_EQ(s.value.sentinels[1].port, 26380);
  // No replica count is given in either call: with sentinels configured it comes to 1, with no
  // arguments at all to 0.
  EXPECT_EQ(s.value.replicas_to_wait(), 1);
  EXPECT_EQ(parse({}).value.replicas_to_wait(), 0);

  std::ofstream(file) << "port = 9000\nworkrs = 4\n";
  EXPECT_EQ(parse({"--config", file}).error, "rankd: " + file + ":2: unknown setting 'workrs'");
  EXPECT_EQ(parse({"--config", (folder.path / "none").string()}).error,
            "rankd: cannot read the config file " + (folder.path / "none").string());
  EXPECT_EQ(parse({"--port", "70000"}).error,
            "rankd: --port wants a whole number from 1 to 65535, not '70000'");
  EXPECT_EQ(parse({"--redis", "nohost"}).error, "rankd: --redis wants HOST:PORT, not 'nohost'");
  EXPECT_EQ(parse({"--bogus"}).error, "rankd: unknown option '--bogus' (rankd --help lists them)");
  EXPECT_EQ(parse({"--port"}).error, "rankd: --port wants a value (N)");
  EXPECT_TRUE(parse({"--help"}).help);
}

TEST(bounds, follow_the_game_rules_for_each_board) {
  // Several rows sit on either side of a limit. In 100 s the shooter may reach 75 * 334 = 25,050
  // but not 25,051, and ginza 25,260 * 5,001 = 126,325,260 but not 80 more.
  struct row {
    const char* board;
    double value;
    double seconds;
    bool plausible;
  } rows[] = {
      {"shooter", 75 * 334, 100, true},  // 334 shots in 100 s, each worth at most 75
      {"shooter", 75 * 334 + 1, 100, false},
      {"shooter", -1, 100, false},
      {"0", 37, 40, true},
      {"practice", 4.2, 10, true},
      {"practice", 4.1, 10, false},
      {"practice", 30, 29.8, true},  // the clock may run a frame past the run's time
      {"practice", 31, 29.8, false},
      {"ginza", 25260.0 * 5001, 100, true},
      {"ginza", 25260.0 * 5001 + 80, 100, false},
      {"ginza", -200000, 100, true},
      {"twael", 5001, 100, true},
      {"twael", 5002, 100, false},
  };
  for (const auto& r : rows) {
    const rankd::board_def* b = rankd::find_board(r.board);
    // Stops the test on an unknown board, since b is dereferenced next.
    ASSERT_NE(b, nullptr) << r.board;
    // implausible returns the reason as text, and an empty one means that the value may stand.
    EXPECT_EQ(rankd::implausible(*b, r.value, r.seconds).empty(), r.plausible)
        << r.board << " " << r.value << " in " << r.seconds << " s";
  }
  // Values are read as their board keeps them.
  EXPECT_EQ(rankd::parse_value(*rankd::find_board("practice"), nlohmann::json(41.2504))->text,
            "41.250");
  // A fraction is refused on this board, not rounded. 2.0 on the next line passes although JSON
  // holds it as a double, because its value is whole, and it is kept as "2".
  EXPECT_FALSE(rankd::parse_value(*rankd::find_board("shooter"), nlohmann::json(1.5)));
  EXPECT_EQ(rankd::parse_value(*rankd::find_board("shooter"), nlohmann::json(2.0))->text, "2");
}

TEST(read_cache, sends_one_reader_to_the_store_when_a_read_runs_out) {
  using namespace std::chrono_literals;
  // Entries stay fresh for 20 ms, so each sleep of 30 ms below outlasts them. An empty result from
  // get tells the caller to read the store and put what it finds.
  rankd::read_cache cache(20);
  EXPECT_FALSE(cache.get("top"));
  cache.put("top", "old");
  // value_or turns a miss into an empty string, so it fails the comparison and no empty result is
  // dereferenced.
  EXPECT_EQ(cache.get("top").value_or(""), "old");
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(cache.get("top"));                   // the first one reads again
  EXPECT_EQ(cache.get("top").value_or(""), "old");  // the rest meanwhile keep the old one
  cache.put("top", "new");
  EXPECT_EQ(cache.get("top").value_or(""), "new");
  // A reader that never came back leaves it to the next, a period later.
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(cache.get("top"));
  std::this_thread::sleep_for(30ms);
  // No put followed the empty result before the sleep, so that reader's turn has run out and this
  // call is sent to the store in its place. Without the sleep it would have been given "new", as
  // the second reader above was given "old".
  EXPECT_FALSE(cache.get("top"));
}

}  // namespace
}  // namespace rankd_test
