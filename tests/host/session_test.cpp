// What a recording carries of the data folder, and the folder a replay plays
// in: never over saved progress, never outside itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host/session.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

fs::path fresh_dir(const std::string& name) {
  const fs::path d = fs::path(testing::TempDir()) / ("session-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

}  // namespace

TEST(session, a_recording_carries_the_services_files_but_not_the_store_log_or_recordings) {
  const fs::path d = fresh_dir("carry");
  for (const char* n : {"progress.db", "progress.db-wal", "progress.db.damaged-2026", "aliftaxi.log", "aliftaxi.log.1", "aliftaxi.lock", "last.rec",
                        "ranking.db-shm"})
    put(d / n, "x");
  put(d / "ranking.db", std::string("\0db", 3));
  put(d / "ranking.db-wal", "wal");
  put(d / "review.txt", "launches 2\n");
  fs::create_directories(d / "sub");
  const auto files = carried_files(d.string());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], (std::pair<std::string, std::string>{"ranking.db", std::string("\0db", 3)}));
  EXPECT_EQ(files[1].first, "ranking.db-wal");
  EXPECT_EQ(files[2].first, "review.txt");
  EXPECT_TRUE(carried_files("").empty());
}

TEST(session, a_replay_plays_in_a_folder_of_its_own_with_the_recorded_files) {
  recording_start start;
  start.files = {{"review.txt", "launches 2\n"}};
  start.store = {{"playtoken", std::int32_t{7}}, {"Time", 12.5f}};
  std::string error;
  const std::string temp = make_replay_folder(start, "", error);
  ASSERT_FALSE(temp.empty()) << error;
  std::string line;
  {
    std::ifstream in(fs::path(temp) / "review.txt");
    std::getline(in, line);
  }  // closed first: Windows removes no open file
  EXPECT_EQ(line, "launches 2");
  fs::remove_all(temp);

  const fs::path given = fresh_dir("given") / "inner";
  EXPECT_EQ(make_replay_folder(start, given.string(), error), given.string()) << error;
  EXPECT_TRUE(fs::exists(given / "review.txt"));

  auto s = make_memory_store();
  restore_store(start, *s);
  EXPECT_EQ(s->get_int("playtoken"), 7);
  EXPECT_EQ(s->get_float("Time"), 12.5f);
}

TEST(session, a_replay_refuses_saved_progress_and_names_that_leave_its_folder) {
  const fs::path player = fresh_dir("player");
  put(player / "progress.db", "saved");
  recording_start start;
  std::string error;
  EXPECT_EQ(make_replay_folder(start, player.string(), error), "");
  EXPECT_NE(error.find("holds saved progress"), std::string::npos) << error;
  for (const char* bad : {"../escape", "/etc/passwd", "..", "", "progress.db", "..\\escape", "c:escape"}) {
    start.files = {{bad, "x"}};
    error.clear();
    EXPECT_EQ(make_replay_folder(start, fresh_dir("bad").string(), error), "") << bad;
    EXPECT_NE(error.find("not a plain file name"), std::string::npos) << bad << ": " << error;
  }
  EXPECT_FALSE(fs::exists(fs::path(testing::TempDir()) / "escape"));
}
