// The game as verifier: a real recorded run replays to the state it was
// recorded with and reports the value it set; a value carried in from the
// start is not the run's; edited inputs reach another state; damaged and
// hostile files are one line and exit 2, a newer format exit 3.
#include "platform/host/verify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game_classes.h"
#include "platform/host/recording.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Replays one recorded run, and altered copies of it, through run_verify, and checks the exit
// status and the text it prints. The fixture's verify() gathers the status and both streams into
// an outcome, from which line() picks single results by name. edited() makes the variants by
// reading the recording, changing it in memory and writing it to the temp folder, so the fixture
// files stay as they are. The last test calls run_value directly, with no replay.
const fs::path fixtures = ALIFTAXI_REPLAY_FIXTURES;

std::string assets() {
  const char* env = std::getenv("ALIFTAXI_ASSETS");
  return env ? env : "assets";
}

struct outcome {
  int status = -1;
  std::string out, err;
  // Takes the first line that starts with the name and a space, so "value 46" gives "46" for
  // "value". Without such a line the result is empty, which std::stod would reject by throwing.
  std::string line(const std::string& name) const {  // the value after "name "
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
      if (l.rfind(name + " ", 0) == 0) return l.substr(name.size() + 1);
    return "";
  }
};

class verify_test : public testing::Test {
 protected:
  outcome verify(const fs::path& file, const std::string& board, const std::string& dir = "") {
    std::ostringstream out, err;
    outcome o;
    o.status = run_verify({file.string(), board, dir}, game::game_classes(), assets(), out, err);
    o.out = out.str();
    o.err = err.str();
    return o;
  }
  fs::path temp(const std::string& name) const {
    return fs::path(testing::TempDir()) / ("verify-" + name);
  }
  // The recording written again after `edit`.
  fs::path edited(const std::string& name, const std::function<void(recording&)>& edit) const {
    recording r;
    std::string error;
    EXPECT_TRUE(read_recording((fixtures / "shooter_over.rec").string(), r, error)) << error;
    // The edit has to come before open, which is handed r.start: a changed scene, store or file
    // list would otherwise miss the new file.
    edit(r);
    const fs::path p = temp(name + ".rec");
    recording_writer w;
    EXPECT_TRUE(w.open(p.string(), r.start, error)) << error;
    for (const recorded_frame& f : r.frames) w.frame(f.real_dt, f.input);
    return p;
  }
  static std::string recorded_state() {
    // The file holds a word and then the hash; only the second is returned, to compare with the
    // "state" line.
    std::ifstream in(fixtures / "shooter_over.state");
    std::string word, hash;
    in >> word >> hash;
    return hash;
  }
};

TEST_F(verify_test, a_real_run_replays_to_its_state_and_the_value_it_set) {
  const outcome o = verify(fixtures / "shooter_over.rec", "0");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.line("version"), "0.1.0");
  EXPECT_EQ(o.line("state"), recorded_state());
  EXPECT_EQ(o.line("value"), "46");  // a wave (46); "Time" was unset
  EXPECT_NEAR(std::stod(o.line("game_seconds")), 100.885, 0.01);
  EXPECT_GE(std::stod(o.line("real_seconds")), std::stod(o.line("game_seconds")));
  // The shooter's own best was set too; the practice's was not.
  EXPECT_EQ(verify(fixtures / "shooter_over.rec", "shooter").line("value"), "46");
  EXPECT_EQ(verify(fixtures / "shooter_over.rec", "practice").line("value"), "none");
}

TEST_F(verify_test, only_a_best_the_run_itself_set_is_its_value) {
  struct row {
    const char* name;
    stored_value carried;
    const char* value;
  };
  // The run reaches 46, so a carried 10 is beaten and 46 is reported. A carried 46 is only
  // equalled and 300 is not reached, so both give "none": a tie does not count.
  for (const row& r :
       {row{"lower", 10.0f, "46"}, row{"same", 46.0f, "none"}, row{"higher", 300.0f, "none"}}) {
    const fs::path p =
        edited(r.name, [&](recording& rec) { rec.start.store.emplace_back("Time", r.carried); });
    const outcome o = verify(p, "0");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.line("value"), r.value) << r.name;
  }
}

TEST_F(verify_test, edited_inputs_reach_another_state) {
  // The steering keys of the first wave taken out: the letters are not hit as recorded.
  const fs::path p = edited("inputs", [](recording& rec) {
    // Only the pressed keys go, in each frame. The frame times and the other input stay, so the
    // different state comes from the missing keys. The replay still exits 0, as it reports a state
    // and does not judge it.
    for (recorded_frame& f : rec.frames) f.input.keys_down.clear();
  });
  const outcome o = verify(p, "0");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.line("state"), recorded_state());
}

TEST_F(verify_test, damaged_and_hostile_files_are_one_line_and_a_newer_format_is_unsupported) {
  std::string good;
  {
    std::ifstream in(fixtures / "shooter_over.rec", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string newer = good;
  // The format version is read from offset 8: the 3 put here comes back in the message
  // "unsupported version 3".
  newer[8] = 3;
  // Written by the real writer, so the file is well formed and is refused for the name it carries,
  // not for damage.
  const fs::path escaping = edited("escaping", [](recording& r) {
    r.start.files = {{"../outside", "x"}};
  });
  const fs::path no_scene = edited("no_scene", [](recording& r) { r.start.scene = "../../etc"; });
  struct row {
    std::string name, bytes;
    int status;
    const char* says;
  };
  auto bytes_of = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const row& r : {row{"garbage", "GIF89a....", 2, "byte 0: not a recording of this game"},
                       row{"cut", good.substr(0, 12), 2, "ends before its first frame"},
                       row{"escaping", bytes_of(escaping), 2, "not a plain file name"},
                       row{"no_scene", bytes_of(no_scene), 2, "no scene named \"../../etc\""},
                       row{"newer", newer, 3, "unsupported version 3"}}) {
    const fs::path p = temp("hostile-" + r.name + ".rec");
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // verify reads them.
    std::ofstream(p, std::ios::binary) << r.bytes;
    const outcome o = verify(p, "0");
    EXPECT_EQ(o.status, r.status) << r.name << ": " << o.err;
    EXPECT_NE(o.err.find(p.string()), std::string::npos) << r.name << ": " << o.err;
    EXPECT_NE(o.err.find(r.says), std::string::npos) << r.name << ": " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << r.name << ": " << o.err;
  }
  // The error message alone would not show that nothing was written outside the folder.
  EXPECT_FALSE(fs::exists(fs::path(testing::TempDir()).parent_path() / "outside"));
}

TEST_F(verify_test, it_plays_only_in_an_empty_folder_of_its_own) {
  const fs::path dir = temp("own");
  // A folder left by an earlier test run would make the first verify fail as not empty.
  fs::remove_all(dir);
  ASSERT_EQ(verify(fixtures / "shooter_over.rec", "0", dir.string()).status, 0);
  EXPECT_TRUE(fs::exists(dir / "progress.db"));
  // The progress.db left by the first run is enough to have the same folder refused with status 1.
  const outcome again = verify(fixtures / "shooter_over.rec", "0", dir.string());
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("is not empty"), std::string::npos) << again.err;
}

TEST(verify_value, integer_boards_print_whole_numbers_and_practice_three_decimals) {
  const board_info& zero = *find_board("0");
  const board_info& practice = *find_board("practice");
  const board_info& ginza = *find_board("ginza");
  // 47.9 prints as "47", cut and not rounded. On the practice board a drop from 999 to 41.25
  // counts as a new value, while an unchanged value, or none at the end, gives "none".
  EXPECT_EQ(run_value(zero, std::nullopt, stored_value{47.9f}), "47");
  EXPECT_EQ(run_value(ginza, stored_value{std::int32_t{100}}, stored_value{std::int32_t{250}}),
            "250");
  EXPECT_EQ(run_value(practice, stored_value{999.0f}, stored_value{41.25f}), "41.250");
  EXPECT_EQ(run_value(practice, stored_value{41.25f}, stored_value{41.25f}), "none");
  EXPECT_EQ(run_value(zero, stored_value{3.0f}, std::nullopt), "none");
}

}  // namespace
