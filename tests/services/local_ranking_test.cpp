// The ranking board in ranking.db: every score kept once across runs and the
// top ten best first, a damaged file set aside, and the player's name dialog
// (typed, confirmed with Return, on every row; Escape keeps Player, which
// counts as chosen, so it is asked once).
#include "platform/services/local_ranking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kit/temp_folder.h"
#include "services/player_input.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using services_test::back_key;
using services_test::tap_at;

// Each test gets its own folder and an empty list of logged lines. Boards take log as their way to
// report, so an empty logged afterwards shows that nothing was reported.
class ranking_board : public testing::Test {
 protected:
  test_kit::temp_folder dir;
  std::vector<std::string> logged;
  // The lambda holds this and appends to the fixture's own list, so a board given it must not
  // outlive the test.
  std::function<void(const std::string&)> log = [this](const std::string& l) {
    logged.push_back(l);
  };
};

// Eleven different scores go in, so the lowest, 1, falls off a list of ten. Had the repeated 37
// been kept twice, the list would hold 37, 37 and end at 3 instead of 2.
TEST_F(ranking_board, keeps_every_score_across_runs_and_lists_the_top_ten_best_first) {
  {
    // The inner scope ends this board before the next one opens the same folder, so the second can
    // only know these scores from what was stored.
    local_ranking board(dir.path.string(), log, true);
    for (int s : {5, 50, 37, 250, 1, 2, 3, 4, 6, 7, 8}) board.submit_and_show(0, s);
  }
  local_ranking again(dir.path.string(), log, true);
  again.submit_and_show(0, 37);
  const auto top = again.top(0, 10);
  ASSERT_EQ(top.size(), 10u);
  std::vector<std::int64_t> scores;
  for (const auto& e : top) scores.push_back(e.score);
  // A score the board holds is kept once: sent again, it is marked as the newest.
  EXPECT_EQ(scores, (std::vector<std::int64_t>{250, 50, 37, 8, 7, 6, 5, 4, 3, 2}));
  // Index 2 is the 37 row, after 250 and 50. Its id equals that of the last send, so sending a
  // held score again renews the existing row's id.
  EXPECT_EQ(top[2].id, again.sent().back().id);
  EXPECT_FALSE(top[0].date.empty());
  EXPECT_TRUE(again.active());
  frame_view view;
  again.draw(view);
  bool marked = false;
  for (const auto& item : view.items) marked = marked || item.text == "new";
  EXPECT_TRUE(marked);
  again.handle(tap_at(640, 620));  // Close
  EXPECT_FALSE(again.active());
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(again.top(1, 10).size(), 0u);  // boards apart
}

TEST_F(ranking_board, opened_when_used_waits_for_its_first_use_and_keeps_the_same_scores) {
  {
    // The fourth argument puts off opening the file until the board is first used; submitting a
    // score counts as a use, a tick does not.
    local_ranking board(dir.path.string(), log, true, true);
    board.tick(3600);  // the retries touch no file that was never opened
    EXPECT_FALSE(fs::exists(dir.path / "ranking.db"));
    board.submit_and_show(0, 42);
    EXPECT_TRUE(fs::exists(dir.path / "ranking.db"));
  }
  {
    local_ranking board(dir.path.string(), log, true, true);
    board.open_board();
    EXPECT_TRUE(fs::exists(dir.path / "ranking.db"));
    const auto top = board.top(0, 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, 42);
  }
  // The message after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(logged.empty()) << logged.front();
}

TEST_F(ranking_board, a_damaged_file_is_set_aside_logged_and_a_new_one_keeps_the_scores) {
  {
    std::ofstream f(dir.path / "ranking.db", std::ios::binary);
    // The stream closes at the end of this scope, so all 4096 bytes are on disk before a board
    // opens the file.
    f << std::string(4096, '\x5a');
  }
  {
    local_ranking board(dir.path.string(), log, false);
    // ASSERT ends the test here if nothing was logged, which keeps logged[0] below within range.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("ranking.db"), std::string::npos);
    board.submit_and_show(0, 12);
    EXPECT_EQ(board.sent().size(), 1u);
    EXPECT_EQ(board.top(0, 10).size(), 1u);
    EXPECT_FALSE(board.active());  // headless: no board on screen
  }
  // Only the start of the new name is fixed, so the folder is searched by prefix.
  std::vector<fs::path> aside;
  for (const auto& e : fs::directory_iterator(dir.path))
    if (e.path().filename().string().rfind("ranking.db.damaged-", 0) == 0)
      aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(fs::file_size(aside[0]), 4096u);  // nothing of it lost
  // A further opening reads the score back from the replacement file, and the count of logged
  // lines staying at 1 shows that this file opened without complaint.
  EXPECT_EQ(local_ranking(dir.path.string(), log, false).top(0, 10).size(), 1u);
  EXPECT_EQ(logged.size(), 1u);
}

// Builds one input event with text, a key press or both; an empty key adds no press.
input_events typing(const std::string& text, const std::string& key = "") {
  input_events ev;
  ev.text = text;
  if (!key.empty()) ev.keys_down.push_back(key);
  return ev;
}

TEST(ranking_name, typed_returned_and_on_every_row) {
  local_ranking board(
      "", [](const std::string&) {}, true);
  // This score is stored before a name is chosen, so the later check for Layla on the same row
  // shows that renaming reaches rows already there.
  board.submit_and_show(0, 37);
  EXPECT_EQ(board.top(0, 1)[0].name, "Player");
  EXPECT_FALSE(board.player_named());
  board.change_player_name();
  ASSERT_TRUE(board.active());
  for (int i = 0; i < 6; ++i) board.handle(typing("", "Backspace"));  // "Player" away
  board.handle(typing("Layla"));
  board.handle(typing("", "Return"));
  EXPECT_TRUE(board.player_named());
  EXPECT_EQ(board.player_name(), "Layla");
  EXPECT_EQ(board.top(0, 1)[0].name, "Layla");
  // 50 beats 37, so the top row is now the new one and must carry the chosen name too.
  board.submit_and_show(0, 50);
  EXPECT_EQ(board.top(0, 1)[0].name, "Layla");
}

TEST(ranking_name, escape_keeps_player_and_headless_asks_nothing) {
  local_ranking board(
      "", [](const std::string&) {}, true);
  board.change_player_name();
  board.handle(back_key());
  EXPECT_FALSE(board.active());
  EXPECT_TRUE(board.player_named());
  EXPECT_EQ(board.player_name(), "Player");

  local_ranking headless(
      "", [](const std::string&) {}, false);
  headless.change_player_name();
  EXPECT_FALSE(headless.active());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(ranking_address, typed_checked_and_kept_empty_is_off_escape_changes_nothing) {
  local_ranking board(
      "", [](const std::string&) {}, true);
  std::vector<std::string> kept;
  // Records each address the board hands over, and returns true to accept it. A refused entry must
  // leave this list empty.
  board.address_setting("", [&](const std::string& url, std::string&) {
    kept.push_back(url);
    return true;
  });
  board.change_online_address();
  ASSERT_TRUE(board.active());
  board.handle(typing("ftp://nowhere"));
  board.handle(typing("", "Return"));
  EXPECT_TRUE(board.active()) << "not an address: the dialog stays";
  EXPECT_TRUE(kept.empty());
  // The refused text stays in the field, so its 13 characters are erased before the next try.
  for (int i = 0; i < 13; ++i) board.handle(typing("", "Backspace"));
  // The spaces around the address are typed on purpose: the kept value must come without them.
  board.handle(typing(" https://rank.example "));
  board.handle(typing("", "Return"));
  EXPECT_FALSE(board.active());
  EXPECT_EQ(kept, std::vector<std::string>{"https://rank.example"});
  EXPECT_EQ(board.online_address(), "https://rank.example");

  board.change_online_address();
  board.handle(back_key());
  EXPECT_EQ(board.online_address(), "https://rank.example");
  board.change_online_address();
  // The dialog opens holding the current address, whose 20 characters are removed to leave an
  // empty field.
  for (int i = 0; i < 20; ++i) board.handle(typing("", "Backspace"));
  board.handle(typing("", "Return"));
  EXPECT_EQ(board.online_address(), "") << "empty is off";
  EXPECT_EQ(kept.back(), "");
  EXPECT_EQ(board.player_name(), "Player") << "the name is left alone";
}

}  // namespace
}  // namespace engine
