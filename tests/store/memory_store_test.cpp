/*
 * Checks the in-memory store through the engine's store interface: typed reads with a fallback,
 * sorted keys, emptying, and the count of commits that changed something. Each test makes its own
 * store, so no values pass between them. Reads do not convert between int and float.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/store/store.h"

namespace {

TEST(memory_store, reads_typed_values_and_fallbacks) {
  auto s = engine::make_memory_store();
  EXPECT_FALSE(s->has("playtoken"));
  EXPECT_EQ(s->get_int("playtoken"), 0);
  EXPECT_EQ(s->get_int("playtoken", 10), 10);
  EXPECT_EQ(s->get_float("Time", 999.0f), 999.0f);
  EXPECT_FALSE(s->get("Time").has_value());

  s->set_int("playtoken", 7);
  s->set_float("Time", 37.6f);
  EXPECT_TRUE(s->has("playtoken"));
  EXPECT_EQ(s->get_int("playtoken"), 7);
  EXPECT_EQ(s->get_float("Time"), 37.6f);
  // The other type reads as the fallback; keys are case-sensitive.
  EXPECT_EQ(s->get_int("Time", -1), -1);
  EXPECT_EQ(s->get_float("playtoken", -1.0f), -1.0f);
  EXPECT_FALSE(s->has("time"));
  // A key may change type; the newest write wins.
  s->set_float("playtoken", 2.5f);
  // The int 7 is gone, not kept beside the float: a key holds one value of one type.
  EXPECT_EQ(s->get_int("playtoken", -1), -1);
  EXPECT_EQ(s->get_float("playtoken"), 2.5f);
}

TEST(memory_store, keys_are_sorted_and_delete_all_empties) {
  auto s = engine::make_memory_store();
  // Put in out of order; capitals sort before small letters, as in byte order, and HighScore
  // before the longer HighScore2.
  for (const char* k : {"passcou2", "HighScore", "TimesLanched", "growth", "HighScore2"})
    s->set_int(k, 1);
  EXPECT_EQ(s->keys(), (std::vector<std::string>{"HighScore", "HighScore2", "TimesLanched",
                                                 "growth", "passcou2"}));
  s->delete_all();
  EXPECT_TRUE(s->keys().empty());
  EXPECT_FALSE(s->has("growth"));
  EXPECT_EQ(s->get_int("growth", 3), 3);
}

TEST(memory_store, counts_only_commits_that_change_something) {
  auto s = engine::make_memory_store();
  EXPECT_TRUE(s->commit());
  EXPECT_EQ(s->writes(), 0u);
  s->set_int("playtoken", 10);
  EXPECT_TRUE(s->commit());
  EXPECT_EQ(s->writes(), 1u);
  for (int frame = 0; frame < 5; ++frame) {  // frames that rewrite what is there
    s->set_int("playtoken", 10);
    // Passes through 9 and back to 10, so at the commit nothing differs from the last one and the
    // count stays at 1.
    s->set_int("playtoken", 9);
    s->set_int("playtoken", 10);
    EXPECT_TRUE(s->commit());
  }
  EXPECT_EQ(s->writes(), 1u);
}

}  // namespace
