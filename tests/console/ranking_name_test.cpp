// The board's name dialog: typed, confirmed with Return, and the name stands
// on every row; Escape keeps Player, which counts as chosen (asked once).
#include <gtest/gtest.h>

#include <string>

#include "platform/services/local_ranking.h"

namespace engine {
namespace {

input_events typing(const std::string& text, const std::string& key = "") {
  input_events ev;
  ev.text = text;
  if (!key.empty()) ev.keys_down.push_back(key);
  return ev;
}

TEST(RankingName, TypedReturnedAndOnEveryRow) {
  local_ranking board("", [](const std::string&) {}, true);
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
  board.submit_and_show(0, 50);
  EXPECT_EQ(board.top(0, 1)[0].name, "Layla");
}

TEST(RankingName, EscapeKeepsPlayerAndHeadlessAsksNothing) {
  local_ranking board("", [](const std::string&) {}, true);
  board.change_player_name();
  input_events back;
  back.back = true;
  board.handle(back);
  EXPECT_FALSE(board.active());
  EXPECT_TRUE(board.player_named());
  EXPECT_EQ(board.player_name(), "Player");

  local_ranking headless("", [](const std::string&) {}, false);
  headless.change_player_name();
  EXPECT_FALSE(headless.active());
}

}  // namespace
}  // namespace engine
