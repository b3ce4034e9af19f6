// What a recording carries of the data folder, and the folder a replay plays
// in: never over saved progress, never outside itself.
#include "platform/host/session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Emptied on each call, so files left by an earlier run, or by the previous round of a loop using
// the same name, cannot affect the result.
fs::path fresh_dir(const std::string& name) {
  const fs::path d = fs::path(testing::TempDir()) / ("session-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The temporary stream closes at the end of the statement, so the file is complete before the next
// line runs. Binary mode keeps zero bytes and line ends as given.
void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

}  // namespace

TEST(session, a_recording_carries_the_services_files_but_not_the_store_log_or_recordings) {
  const fs::path d = fresh_dir("carry");
  // Decoys, several of them close to names that are carried: "ranking.db-shm" stays behind
  // although "ranking.db-wal" goes along.
  for (const char* n :
       {"progress.db", "progress.db-wal", "progress.db.damaged-2026", "aliftaxi.log",
        "aliftaxi.log.1", "aliftaxi.lock", "last.rec", "ranking.db-shm"})
    put(d / n, "x");
  put(d / "ranking.db", std::string("\0db", 3));
  put(d / "ranking.db-wal", "wal");
  put(d / "review.txt", "launches 2\n");
  fs::create_directories(d / "sub");
  // Links and files that are not the game's own stay out of a bug report.
  const fs::path secret = fresh_dir("carry-outside") / "secret";
  put(secret, "private");
  put(d / "notes", "the player's own");
  std::error_code no_links;  // Wine makes none: the rest still counts
  fs::create_symlink(secret, d / "linked", no_links);
  // A link beside the real board under a database-like name: following it would put the outside
  // file in the list and break the count of three.
  fs::create_symlink(secret, d / "ranking.db-journal", no_links);
  const auto files = carried_files(d.string());
  // Stops before the indexing below if the count is wrong. Those indexes also expect name order,
  // which walking a directory does not promise by itself.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], (std::pair<std::string, std::string>{"ranking.db", std::string("\0db", 3)}));
  EXPECT_EQ(files[1].first, "ranking.db-wal");
  EXPECT_EQ(files[2].first, "review.txt");
  EXPECT_TRUE(carried_files("").empty());
}

TEST(session, a_link_or_a_second_name_in_the_place_of_a_carried_file_is_left_out) {
  const fs::path secret = fresh_dir("links-outside") / "secret";
  put(secret, "private");
  // Each plants one kind, or says the system cannot (Wine makes no symbolic links).
  const std::function<bool(const fs::path&)> plants[] = {
      [&](const fs::path& at) {
        std::error_code ec;
        fs::create_symlink(secret, at, ec);
        return !ec;
      },
      [&](const fs::path& at) {
        // A hard link is a regular file under a second name, so looking at the file type alone
        // would not tell it from the game's own.
        fs::create_hard_link(secret, at);
        return true;
      },
#ifndef _WIN32  // a Windows folder holds no FIFOs
      [&](const fs::path& at) { return mkfifo(at.c_str(), 0644) == 0; },
#endif
  };
  for (const auto& plant : plants) {
    const fs::path d = fresh_dir("links");
    // The plant runs for all three names even after one fails, and a single failure skips this
    // kind, since a half-planted folder would prove little.
    bool planted = true;
    for (const char* n : {"ranking.db", "ranking.db-wal", "review.txt"})
      planted = plant(d / n) && planted;
    if (!planted) continue;
    // For the FIFO this also shows that nothing waits on it: a plain blocking open for reading
    // would hang until a writer came.
    EXPECT_TRUE(carried_files(d.string()).empty());
  }
}

TEST(session, a_replay_plays_in_a_folder_of_its_own_with_the_recorded_files) {
  recording_start start;
  start.files = {{"review.txt", "launches 2\n"}};
  start.store = {{"playtoken", std::int32_t{7}}, {"Time", 12.5f}};
  std::string error;
  // An empty folder name asks for a new folder, whose path is returned; an empty result means
  // failure, with the reason in `error`. Removing the folder is left to the caller, as done below.
  const std::string temp = make_replay_folder(start, "", error);
  ASSERT_FALSE(temp.empty()) << error;
  std::string line;
  {
    std::ifstream in(fs::path(temp) / "review.txt");
    std::getline(in, line);
  }  // closed first: Windows removes no open file
  EXPECT_EQ(line, "launches 2");
  fs::remove_all(temp);

  // "inner" does not exist yet, so the call has to create it, and it returns the path it was
  // given.
  const fs::path given = fresh_dir("given") / "inner";
  EXPECT_EQ(make_replay_folder(start, given.string(), error), given.string()) << error;
  EXPECT_TRUE(fs::exists(given / "review.txt"));

  // A store in memory is enough to show that the int and the float come back under their names
  // with their types.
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
  // The start carries no files yet, so the refusal can only come from what the folder already
  // holds.
  EXPECT_EQ(make_replay_folder(start, player.string(), error), "");
  EXPECT_NE(error.find("holds saved progress"), std::string::npos) << error;
  // A folder with the player's board or review memory is not the replay's own either.
  start.files = {{"ranking.db", "recorded"}, {"review.txt", "launches 1\n"}};
  // "notes" is not among the recorded files, so the rule is wider than a clash of names: one
  // unrelated file is enough to refuse the folder.
  for (const char* theirs : {"ranking.db", "review.txt", "notes"}) {
    const fs::path other = fresh_dir("other");
    put(other / theirs, "the player's");
    // Cleared each round, so a message left from the round before cannot satisfy the check.
    error.clear();
    EXPECT_EQ(make_replay_folder(start, other.string(), error), "") << theirs;
    EXPECT_NE(error.find("not empty"), std::string::npos) << error;
    std::ifstream in(other / theirs);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's") << theirs;
  }
  // Besides paths that climb out or start at the root, the empty name and the store's own file are
  // refused. The backslash and drive forms are ordinary names outside Windows, but are refused on
  // every system alike.
  for (const char* bad :
       {"../escape", "/etc/passwd", "..", "", "progress.db", "..\\escape", "c:escape"}) {
    start.files = {{bad, "x"}};
    error.clear();
    // The folder is new and empty, so only the name can be the cause of the refusal.
    EXPECT_EQ(make_replay_folder(start, fresh_dir("bad").string(), error), "") << bad;
    EXPECT_NE(error.find("not a plain file name"), std::string::npos) << bad << ": " << error;
  }
  // "../escape" from the "session-bad" folder would land here, directly in the test folder.
  EXPECT_FALSE(fs::exists(fs::path(testing::TempDir()) / "escape"));
}
