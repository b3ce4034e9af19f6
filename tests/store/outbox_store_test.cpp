// The outbox's own file: sends, the player and the address setting kept
// across opens, a damaged file set aside with a fresh one started, and a
// folder that cannot be written keeping the sends in memory.
#include "platform/store/outbox_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/temp_folder.h"
#include "platform/store/data_folder.h"

namespace {

using namespace engine;
using test_kit::log_lines;
using test_kit::temp_folder;

// EXPECT_TRUE is used because gtest's ASSERT macros only work in functions returning void. A
// folder that fails to open is reported with its problem text, and the null still goes back to the
// caller.
std::shared_ptr<data_folder> folder_of(const temp_folder& dir) {
  std::string problem;
  auto f = data_folder::open(dir.path.string(), problem);
  EXPECT_TRUE(f) << problem;
  return f;
}

TEST(outbox_store,
     sends_player_and_address_outlive_the_process_and_clear_forgets_sends_and_player) {
  temp_folder dir;
  log_lines log;
  outbox_record r;
  r.board = "practice";
  r.value = "37.512";
  // The length is spelled out because the text holds a NUL: 16 bytes of JSON, the NUL and the 4 of
  // "tail" make 21. Built from the bare literal, the string would end at the NUL.
  r.body = std::string("{\"value\":37.512}\0tail", 21);  // kept byte for byte
  r.made = 1767225600;
  {
    auto box = open_outbox_store(folder_of(dir), log.fn());
    EXPECT_EQ(box->address(), std::nullopt) << "never set: the build's default holds";
    const auto id = box->add(r);
    // The store hands out the id, so it is copied into r before update, which has to find the row
    // add made.
    r.id = id;
    r.state = send_state::checking;
    r.run_id = "r1";
    r.attempts = 2;
    ASSERT_TRUE(box->update(r));
    ASSERT_TRUE(box->set_player({"p1", "ليلى"}));
    // An empty address is a stored value of its own, distinct from the nullopt of a setting never
    // made, and the two must still differ after reopening.
    ASSERT_TRUE(box->set_address(""));
    box->add({0, "shooter", "250", "{}", "", send_state::waiting, "", 1, 0});
    EXPECT_EQ(box->state(), "saving");
  }
  auto box = open_outbox_store(folder_of(dir), log.fn());
  const auto all = box->all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].body, r.body);
  EXPECT_EQ(all[0].state, send_state::checking);
  EXPECT_EQ(all[0].run_id, "r1");
  EXPECT_EQ(all[0].attempts, 2);
  EXPECT_EQ(all[1].board, "shooter");
  EXPECT_GT(all[1].id, all[0].id);
  EXPECT_EQ(box->player().name, "ليلى");
  EXPECT_EQ(box->address(), std::optional<std::string>("")) << "set to off";
  ASSERT_TRUE(box->clear());
  auto again = open_outbox_store(folder_of(dir), log.fn());
  EXPECT_TRUE(again->all().empty());
  EXPECT_TRUE(again->player().id.empty());
  EXPECT_EQ(again->address(), std::optional<std::string>("")) << "the setting is not online data";
  EXPECT_TRUE(log.lines.empty());
}

TEST(outbox_store, a_damaged_file_is_set_aside_and_a_fresh_one_starts) {
  temp_folder dir;
  { std::ofstream(dir.path / "outbox.db") << std::string(8192, 'x'); }
  log_lines log;
  auto box = open_outbox_store(folder_of(dir), log.fn());
  EXPECT_TRUE(box->all().empty());
  box->add({0, "shooter", "1", "{}", "", send_state::waiting, "", 1, 0});
  EXPECT_EQ(box->state(), "saving");
  // The dot ending the prefix leaves the fresh outbox.db out of the count, so only the copy set
  // aside is found.
  EXPECT_EQ(test_kit::files_starting(dir.path, "outbox.db.").size(), 1u) << "kept aside, not lost";
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(outbox_store, states_read_back_and_an_unknown_one_is_none) {
  for (send_state s : {send_state::waiting, send_state::sent, send_state::checking,
                       send_state::verified, send_state::rejected, send_state::unverified})
    EXPECT_EQ(send_state_of(send_state_text(s)), s);
  // Unknown text must give nullopt, not fall back to some valid state.
  EXPECT_EQ(send_state_of("lost"), std::nullopt);
  EXPECT_FALSE(is_final(send_state::checking));
  EXPECT_TRUE(is_final(send_state::unverified));
}

}  // namespace
