#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/store_testing.h"
#include "kit/temp_folder.h"
#include "platform/store/store.h"

namespace {

using engine::store_testing::write_fault;
using test_kit::log_lines;
using test_kit::temp_folder;

std::string key(int i) { return "key-with-a-long-name-" + std::to_string(i); }
constexpr int key_count = 400;  // enough rows for a commit to span several pages

struct fault_case {
  const char* name;
  write_fault fault;
  int ok_writes;  // file writes that succeed before the fault: >0 fails a commit halfway
  int changes;
};

class failing_writes : public ::testing::TestWithParam<fault_case> {
 protected:
  void TearDown() override { engine::store_testing::stop_failing_writes(); }
};

TEST_P(failing_writes, keep_changes_pending_log_once_and_recover) {
  const auto& c = GetParam();
  temp_folder dir;
  log_lines log;
  auto s = engine::store_testing::open_store_with_faults(dir.path.string(), log.fn());
  for (int i = 0; i < key_count; ++i) s->set_int(key(i), 1);
  const long before = engine::store_testing::file_writes();
  ASSERT_TRUE(s->commit());
  ASSERT_LT(c.ok_writes, engine::store_testing::file_writes() - before)
      << "the fault must land inside a commit";

  engine::store_testing::fail_writes_after(c.ok_writes, c.fault);
  for (int i = 0; i < c.changes; ++i) s->set_int(key(i), 2);
  for (int frame = 0; frame < 3; ++frame) EXPECT_FALSE(s->commit()) << frame;
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("store: cannot save progress: ", 0), 0u) << log.lines[0];
  EXPECT_EQ(s->get_int(key(0)), 2);  // the game still sees its own writes
  EXPECT_EQ(s->writes(), 1u);
  {
    // Nothing of the failed commit reached the file, and the file is sound.
    log_lines other;
    auto reader = engine::open_store(dir.path.string(), other.fn());
    for (int i = 0; i < key_count; ++i) ASSERT_EQ(reader->get_int(key(i)), 1) << i;
    EXPECT_TRUE(other.lines.empty());
  }

  engine::store_testing::stop_failing_writes();
  s->set_int("playtoken", 10);  // a frame's own change rides along with the pending ones
  EXPECT_TRUE(s->commit());
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].rfind("store: saving progress again", 0), 0u) << log.lines[1];
  EXPECT_EQ(s->writes(), 2u);
  s.reset();

  log_lines after;
  auto reopened = engine::open_store(dir.path.string(), after.fn());
  for (int i = 0; i < key_count; ++i)
    ASSERT_EQ(reopened->get_int(key(i)), i < c.changes ? 2 : 1) << i;
  EXPECT_EQ(reopened->get_int("playtoken"), 10);
  EXPECT_TRUE(after.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(
    store_faults, failing_writes,
    ::testing::Values(fault_case{"disk_full_at_once", write_fault::disk_full, 0, 3},
                      fault_case{"io_error_at_once", write_fault::io_error, 0, 3},
                      fault_case{"disk_full_halfway", write_fault::disk_full, 3, key_count},
                      fault_case{"io_error_halfway", write_fault::io_error, 6, key_count}),
    [](const auto& info) { return std::string(info.param.name); });

// Two games on one data folder: both keep saving, and neither damages the file.
// One copy of the game per folder: of two programs started at once, one
// saves every frame and the other is told, writes nothing, and loses none of
// the first one's updates.
TEST(store_faults, a_second_program_on_one_folder_is_refused_and_overwrites_nothing) {
  temp_folder dir;
  constexpr int frames = 200;
  int go[2], ready[2], hold[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(hold), 0);
  pid_t kids[2];
  for (int who = 0; who < 2; ++who) {
    kids[who] = fork();
    ASSERT_GE(kids[who], 0);
    if (kids[who] == 0) {
      close(go[1]);
      close(hold[1]);
      char byte = 0;
      if (read(go[0], &byte, 1) < 0) _exit(90);  // start both at once
      std::vector<std::string> lines;
      auto s = engine::open_store(dir.path.string(),
                                  [&lines](const std::string& l) { lines.push_back(l); });
      if (write(ready[1], &byte, 1) != 1 || read(hold[0], &byte, 1) < 0) _exit(91);  // both open
      for (int f = 0; f < frames; ++f) {
        s->set_int("game" + std::to_string(who) + "-" + std::to_string(f % 10), f);
        s->set_int("shared", who * 1000 + f);
        if (!s->commit()) _exit(92);
      }
      const bool holder = s->state() == "saving" && lines.empty();
      const bool refused = s->state() == "memory: another copy holds the folder" &&
                           lines.size() == 1 && lines[0].find("another copy") != std::string::npos;
      s.reset();
      _exit(holder ? 10 + who : refused ? 20 + who : 1);
    }
  }
  close(go[0]);
  close(go[1]);  // releases both
  char bytes[2];
  ASSERT_EQ(read(ready[0], bytes, 1) + read(ready[0], bytes + 1, 1), 2);
  close(hold[1]);  // both have opened: let them play
  int holder = -1, refused = -1;
  for (pid_t kid : kids) {
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    if (code == 10 || code == 11) holder = code - 10;
    if (code == 20 || code == 21) refused = code - 20;
  }
  ASSERT_GE(holder, 0) << "neither program saved";
  ASSERT_GE(refused, 0) << "the second program was not refused with its line";
  ASSERT_NE(holder, refused);
  log_lines log;
  auto s = engine::open_store(dir.path.string(), log.fn());
  EXPECT_TRUE(log.lines.empty());
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(s->get_int("game" + std::to_string(holder) + "-" + std::to_string(k), -1),
              frames - 10 + k);
    EXPECT_FALSE(s->has("game" + std::to_string(refused) + "-" + std::to_string(k)));
  }
  EXPECT_EQ(s->get_int("shared"), holder * 1000 + frames - 1);
}

// A disk already full at the start: the store says so, shows what the file
// holds and starts saving by itself once there is room, without a restart.
// A file-size limit below what SQLite's side files need stands for the disk.
TEST(store_faults, a_start_on_a_full_disk_says_so_and_saving_resumes_when_room_returns) {
  temp_folder dir;
  {
    auto s = engine::open_store(dir.path.string(), nullptr);
    s->set_int("HighScore", 3500);
    ASSERT_TRUE(s->commit());
  }
  log_lines log;
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto old_handler = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
  rlimit full = before;
  full.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  auto s = engine::open_store(dir.path.string(), log.fn());
  const std::string state_at_start = s->state();
  s->set_int("playtoken", 9);
  const bool committed_when_full = s->commit();
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(state_at_start, "memory: disk full");
  EXPECT_FALSE(committed_when_full);
  EXPECT_EQ(s->get_int("HighScore"), 3500);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("disk full"), std::string::npos) << log.lines[0];
  // The file is tried again at most once a second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  s->set_int("HighScore", 3600);
  EXPECT_TRUE(s->commit());
  EXPECT_EQ(s->state(), "saving");
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[1].rfind("store: saving progress again", 0), 0u) << log.lines[1];
  s.reset();
  auto reopened = engine::open_store(dir.path.string(), nullptr);
  EXPECT_EQ(reopened->get_int("HighScore"), 3600);
  EXPECT_EQ(reopened->get_int("playtoken"), 9);
}

}  // namespace
