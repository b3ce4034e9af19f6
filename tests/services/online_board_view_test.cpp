// The online ranking screen over a stand-in service: choosing a board and a
// window fetches it; the rows, the player's own, the sends and their states
// are drawn; offline, a slow answer or a refusal is one line beside the
// on-device rows; deleting asks first; everything is legible on a phone.
#include "platform/services/online_board_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "services/player_input.h"

namespace engine {
namespace {

using services_test::back_key;
using services_test::tap_at;

class stand_in : public ranking_service {
 public:
  void submit_and_show(int, std::int64_t) override {}
  std::string player_name() const override { return "ليلى"; }
  bool online() const override { return true; }
  std::vector<online_send> online_sends() const override { return sends; }
  void fetch_online(const std::string& board, const std::string& window) override {
    fetched.emplace_back(board, window);
  }
  bool online_board(const std::string& board, const std::string& window,
                    online_rows& out) const override {
    auto it = boards.find(board + "/" + window);
    if (it == boards.end()) return false;
    out = it->second;
    return true;
  }
  bool online_unreachable() const override { return unreachable; }
  void delete_online_data() override { ++deletions; }
  std::string delete_state() const override { return deleting; }

  std::vector<online_send> sends;
  std::vector<std::pair<std::string, std::string>> fetched;
  std::map<std::string, online_rows> boards;
  bool unreachable = false;
  int deletions = 0;
  std::string deleting;
};

std::vector<std::string> texts(const online_board_view& v) {
  frame_view f;
  v.draw(f);
  std::vector<std::string> out;
  for (const draw_item& d : f.items)
    if (d.kind == draw_item::what::label) out.push_back(d.text);
  return out;
}

bool drawn(const online_board_view& v, const std::string& s) {
  const auto t = texts(v);
  return std::find(t.begin(), t.end(), s) != t.end();
}

// Where a caption is drawn: the centre of its label.
vec2 where(const online_board_view& v, const std::string& caption) {
  frame_view f;
  v.draw(f);
  for (const draw_item& d : f.items)
    if (d.kind == draw_item::what::label && d.text == caption) return d.center;
  ADD_FAILURE() << "no " << caption << " on screen";
  return {};
}

void tap(online_board_view& v, const std::string& caption) {
  const vec2 p = where(v, caption);
  v.handle(tap_at(p.x, p.y));
}

class online_screen : public testing::Test {
 protected:
  stand_in service;
  std::vector<shown_row> device{{0, "ليلى", "250", true, true}};
  online_board_view view{service, [this](const std::string&) { return device; }};
};

TEST_F(online_screen, boards_and_windows_are_fetched_as_they_are_chosen) {
  view.open("0");
  EXPECT_TRUE(view.active());
  // Board 0 is kept for all time only: its other windows do nothing.
  tap(view, "Week");
  tap(view, ">");
  tap(view, "Today");
  tap(view, "<");
  tap(view, "<");
  using fetch = std::pair<std::string, std::string>;
  EXPECT_EQ(
      service.fetched,
      (std::vector<fetch>{
          {"0", "all"}, {"shooter", "all"}, {"shooter", "day"}, {"0", "all"}, {"twael", "all"}}));
  EXPECT_EQ(view.board(), "twael");
  view.handle(back_key());
  EXPECT_FALSE(view.active());
}

TEST_F(online_screen, shows_top_and_around_rows_the_players_own_and_every_send_with_its_state) {
  ranking_service::online_rows rows;
  rows.top = {
      {1, "さくら", "410", "", true}, {2, "ليلى", "250", "", true}, {3, "Max", "990", "", false}};
  rows.around = {{2, "ليلى", "250", "", true}};
  service.boards["shooter/all"] = rows;
  service.sends = {{"shooter", "250", "verified", ""},
                   {"practice", "12.512", "rejected", "value-mismatch"},
                   {"asakusa", "3000", "sent", ""},
                   {"0", "37", "waiting", ""}};
  view.open("shooter");
  for (const char* s :
       {"Online top 10", "Around you", "さくら", "ليلى", "410", "unverified", "On this device",
        "Your sends", "verified", "rejected: value-mismatch", "checking", "waiting"})
    EXPECT_TRUE(drawn(view, s)) << s;
  EXPECT_FALSE(drawn(view, online_board_view::offline_line));
}

TEST_F(online_screen, offline_slow_or_refused_is_one_line_beside_the_on_device_rows) {
  const auto one_line_and_device_rows = [this] {
    const auto t = texts(view);
    EXPECT_EQ(std::count(t.begin(), t.end(), online_board_view::offline_line), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "Online top 10"), 0);
    EXPECT_TRUE(drawn(view, "On this device"));
    EXPECT_TRUE(drawn(view, "250"));
  };
  view.open("shooter");
  EXPECT_TRUE(drawn(view, "Loading..."));
  // A slow service: no answer in time reads as offline, and a late answer still shows.
  view.tick(online_board_view::slow_after_seconds);
  one_line_and_device_rows();
  service.boards["shooter/all"] = {};
  EXPECT_TRUE(drawn(view, "Online top 10"));
  // Unreachable (or refused): the same one line, whatever was fetched before.
  service.unreachable = true;
  one_line_and_device_rows();
}

TEST_F(online_screen, deleting_asks_first_and_says_how_it_went) {
  view.open("0");
  tap(view, "Delete my online data");
  EXPECT_TRUE(view.confirming());
  tap(view, "Keep");
  EXPECT_FALSE(view.confirming());
  view.handle(back_key());  // the dialog is gone: back closes the screen
  EXPECT_FALSE(view.active());
  EXPECT_EQ(service.deletions, 0);

  view.open("0");
  tap(view, "Delete my online data");
  tap(view, "Delete");
  EXPECT_EQ(service.deletions, 1);
  service.deleting = "deleting";
  tap(view, "Delete my online data");  // not again while one is under way
  EXPECT_FALSE(view.confirming());
  service.deleting = "failed: unavailable";
  EXPECT_TRUE(drawn(view, "Not deleted: unavailable"));
  service.deleting = "deleted";
  EXPECT_TRUE(drawn(view, "Your online rows and name are deleted"));
}

TEST_F(online_screen, text_is_23_px_or_more_and_pressables_85_px_tall_or_more) {
  service.sends = {{"practice", "12.512", "rejected", "value-mismatch"}};
  view.open("practice");
  view.tick(online_board_view::slow_after_seconds);
  tap(view, "Delete my online data");  // the confirmation too
  frame_view f;
  view.draw(f);
  for (const draw_item& d : f.items) {
    if (d.kind == draw_item::what::label) {
      EXPECT_GE(d.text_size, 23.0f) << d.text;
    }
  }
  for (const char* caption : {"<", ">", "All time", "Week", "Today", "Close",
                              "Delete my online data", "Delete", "Keep"}) {
    // A button's caption is drawn over its whole face.
    bool found = false;
    for (const draw_item& d : f.items)
      if (d.kind == draw_item::what::label && d.text == caption) {
        found = true;
        EXPECT_GE(d.size.y, 85.0f) << caption;
      }
    EXPECT_TRUE(found) << caption;
  }
}

}  // namespace
}  // namespace engine
