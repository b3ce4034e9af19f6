// The recording file: what goes in comes out bit for bit, a file cut at any
// byte keeps every whole frame before the cut, and damage is one line with
// the byte where it was found.
#include "platform/host/recording.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

using namespace engine;

namespace {

// Names are fixed, so two calls with one name mean the same file: `write` reuses "write.rec" each
// time it runs.
std::string temp_path(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) / name).string();
}

// Binary mode keeps every byte as it lies on disk, with no line-end translation on Windows. A file
// that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A start made of awkward values, so that a reader or writer that narrows, trims or normalises one
// of them fails the round trip.
recording_start a_start() {
  recording_start s;
  s.seed = 0xFFFFFFFFFFFFFFFFull;  // the widest seed
  s.scene = "title";
  s.wall_seconds = 1798000000;
  s.shuffle = 20261223;
  // -0 equals 0 and NaN differs from itself under ==, so these two can only be checked by their
  // bits. The list also holds the lowest int32, written as -2147483647 - 1 because 2147483648 does
  // not fit an int.
  s.store = {{"Time", -0.0f},
             {"growth", std::numeric_limits<float>::quiet_NaN()},
             {"playtoken", std::int32_t{-2147483647 - 1}},
             {"youwin", std::int32_t{7}}};
  // The explicit length keeps the leading zero byte; built from the literal alone, the string
  // would stop there and be empty.
  s.files = {{"review.txt", "launches 3\n"}, {"ranking.db", std::string("\0\x01\xff", 3)}};
  return s;
}

// Six frames that between them set each input field at least once: an idle frame, a press, a hold
// with keys, a release with back, then focus lost, and focus gained with quit. A frame after the
// first press repeats the last pointer position, because the comparison expects the reader to
// carry it forward.
std::vector<recorded_frame> some_frames() {
  std::vector<recorded_frame> f(6);
  f[0].real_dt = 1.0 / 60;
  f[1].real_dt = 0.016667;
  f[1].input.pointer_down = f[1].input.pointer_held = true;
  f[1].input.pointer = {640.5f, -1.0f};
  f[2].real_dt = 0.02;
  f[2].input.pointer_held = true;
  f[2].input.pointer = {640.5f, -1.0f};  // unmoved: the position is not written again
  f[2].input.keys_down = {"Up", "Space"};
  f[3].real_dt = 0.1;
  f[3].input.pointer_up = true;
  f[3].input.pointer = {12.0f, 700.25f};
  f[3].input.keys_up = {"Up"};
  f[3].input.back = true;
  f[4].real_dt = 0.0;
  f[4].input.focus_lost = true;
  f[4].input.pointer = {12.0f, 700.25f};
  f[5].real_dt = 2.5;
  f[5].input.focus_gained = f[5].input.quit = true;
  f[5].input.pointer = {12.0f, 700.25f};
  return f;
}

// Writes a recording and gives its bytes and where each frame's record ends.
std::string write(const recording_start& s, const std::vector<recorded_frame>& frames,
                  std::vector<std::size_t>* ends = nullptr) {
  const std::string path = temp_path("write.rec");
  std::string error;
  {
    // The writer lives only in this block, so it is gone before the file is read back below.
    recording_writer w;
    EXPECT_TRUE(w.open(path, s, error)) << error;
    // The first entry is the size with the start alone, so ends[k] is the offset just after k
    // whole frames, and six frames give seven entries.
    if (ends) ends->push_back(std::filesystem::file_size(path));
    for (const recorded_frame& f : frames) {
      w.frame(f.real_dt, f.input);
      // Flushed at once: the file on disk already holds the frame.
      if (ends) ends->push_back(std::filesystem::file_size(path));
    }
    EXPECT_EQ(w.failed(), "");
  }
  return slurp(path);
}

// Compares each field on its own, so a failure shows which one differs, with the frame's index k
// beside it. Pointer positions are compared exactly, with no tolerance.
void expect_same_input(const input_events& a, const input_events& b, std::size_t k) {
  EXPECT_EQ(a.quit, b.quit) << k;
  EXPECT_EQ(a.focus_lost, b.focus_lost) << k;
  EXPECT_EQ(a.focus_gained, b.focus_gained) << k;
  EXPECT_EQ(a.pointer_down, b.pointer_down) << k;
  EXPECT_EQ(a.pointer_up, b.pointer_up) << k;
  EXPECT_EQ(a.pointer_held, b.pointer_held) << k;
  EXPECT_EQ(a.back, b.back) << k;
  EXPECT_EQ(a.pointer.x, b.pointer.x) << k;
  EXPECT_EQ(a.pointer.y, b.pointer.y) << k;
  EXPECT_EQ(a.keys_down, b.keys_down) << k;
  EXPECT_EQ(a.keys_up, b.keys_up) << k;
}

}  // namespace

TEST(recording, the_start_and_every_frame_read_back_exactly) {
  const recording_start s = a_start();
  const auto frames = some_frames();
  recording r;
  std::string error;
  ASSERT_TRUE(parse_recording(write(s, frames), r, error)) << error;
  EXPECT_FALSE(r.cut);
  EXPECT_EQ(r.start.seed, s.seed);
  EXPECT_EQ(r.start.scene, s.scene);
  EXPECT_EQ(r.start.wall_seconds, s.wall_seconds);
  EXPECT_EQ(r.start.shuffle, s.shuffle);
  // The loop indexes both stores with one counter, so a difference in size must stop the test
  // here.
  ASSERT_EQ(r.start.store.size(), s.store.size());
  for (std::size_t k = 0; k < s.store.size(); ++k) {
    EXPECT_EQ(r.start.store[k].first, s.store[k].first);
    // The held type is compared first and stops the test: std::get<float> below would throw if an
    // int had come back in place of a float.
    ASSERT_EQ(r.start.store[k].second.index(), s.store[k].second.index()) << s.store[k].first;
    if (const auto* f = std::get_if<float>(&s.store[k].second))  // -0 and NaN keep their bits
      EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(r.start.store[k].second)),
                std::bit_cast<std::uint32_t>(*f));
    else
      EXPECT_EQ(r.start.store[k].second, s.store[k].second);
  }
  EXPECT_EQ(r.start.files, s.files);
  ASSERT_EQ(r.frames.size(), frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) {
    // Times are kept in whole microseconds, so the given time is rounded the same way before
    // comparing: 1/60 s comes back as 0.016667, not as 1/60.
    EXPECT_EQ(r.frames[k].real_dt, whole_microseconds(frames[k].real_dt)) << k;
    expect_same_input(r.frames[k].input, frames[k].input, k);
  }
}

TEST(recording, frame_times_are_whole_microseconds_and_bounded) {
  struct row {
    double given, kept;
  };
  // 1/60 s is 16666.67 us and rounds up to 16667, while 0.4 us rounds down to nothing. Negative
  // and NaN times become 0, and a huge one stops at an hour, 3600 s.
  for (row r : {row{1.0 / 60, 0.016667}, row{0.0000004, 0.0}, row{-1.0, 0.0},
                row{std::nan(""), 0.0}, row{1e9, 3600.0}})
    EXPECT_EQ(whole_microseconds(r.given), r.kept) << r.given;
}

TEST(recording, a_file_cut_at_any_byte_keeps_the_frames_before_the_cut) {
  std::vector<std::size_t> ends;
  const std::string bytes = write(a_start(), some_frames(), &ends);
  // The last size is the full length, so the uncut file is tried too.
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    recording r;
    std::string error;
    const bool read = parse_recording(bytes.substr(0, size), r, error);
    // Without a whole start there is nothing to replay, so reading fails. At exactly ends.front()
    // it succeeds with no frames.
    if (size < ends.front()) {
      EXPECT_FALSE(read) << size;
      continue;
    }
    ASSERT_TRUE(read) << size << ": " << error;
    // Counts the frames that end at or before the cut. With ends of 100, 110 and 125, a size of
    // 117 gives one whole frame.
    std::size_t whole = 0;
    while (whole + 1 < ends.size() && ends[whole + 1] <= size) ++whole;
    EXPECT_EQ(r.frames.size(), whole) << size;
    // A cut exactly on a frame's end looks the same as a recording that stopped there, so it is
    // not reported as cut.
    EXPECT_EQ(r.cut, size != ends[whole]) << size;
  }
}

TEST(recording, damage_is_one_line_naming_the_byte) {
  const std::string good = write(a_start(), some_frames());
  // Offset of the version byte, the same one the message for the newer file must name.
  const std::size_t version_at = 8;
  struct row {
    std::string bytes;
    const char* says;
  };
  std::string newer = good;
  newer[version_at] = 9;
  std::string bad_bits = good;
  std::vector<std::size_t> ends;
  // This second write only collects the offsets. They are used on `good`, so equal input must give
  // a start of equal length.
  write(a_start(), some_frames(), &ends);
  // Each byte carries seven bits, and its top bit says another follows: 0xFF then 0x7F is 14 bits,
  // all set.
  bad_bits[ends[0]] = static_cast<char>(0xFF);  // first frame: every bit, more to follow
  bad_bits[ends[0] + 1] = 0x7F;
  std::string huge_count = good.substr(0, ends[0]);
  // 0x80 0x02 is 2 * 128 = 256, the bit for keys. The count is four bytes of seven set bits and
  // then 15 << 28, which makes 4294967295. No keys come after it, so the limit must be checked
  // before any key is read.
  huge_count += "\x80\x02\x01\xff\xff\xff\xff\x0f";  // keys follow, 1 us, ~4e9 keys pressed
  // "GIF89a" is shorter than the eight bytes before the version, yet it must be called foreign
  // rather than cut short: the bytes that are there already differ.
  for (const row& r : {row{"", "ends before its first frame"},
                       row{"GIF89a", "byte 0: not a recording of this game"},
                       row{newer, "byte 8: recording version 9 (this game reads up to 2)"},
                       row{good.substr(0, 20), "ends before its first frame"},
                       row{bad_bits, "has unknown input bits"},
                       row{huge_count, "keys in one frame 4294967295 is beyond 1024"}}) {
    recording out;
    std::string error;
    EXPECT_FALSE(parse_recording(r.bytes, out, error)) << r.says;
    EXPECT_NE(error.find(r.says), std::string::npos) << r.says << " / " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

TEST(recording, an_unwritable_place_is_one_line_and_a_missing_file_too) {
  recording_writer w;
  std::string error;
  // The parent folders do not exist, and opening a recording must not create them.
  EXPECT_FALSE(w.open(temp_path("no/such/folder/x.rec"), a_start(), error));
  EXPECT_NE(error.find("cannot write the recording"), std::string::npos) << error;
  w.frame(0.1, {});  // does nothing, says nothing more
  recording r;
  EXPECT_FALSE(read_recording(temp_path("missing.rec"), r, error));
  EXPECT_NE(error.find("missing.rec: cannot be read"), std::string::npos) << error;
}
