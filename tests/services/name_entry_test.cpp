// Typing the player's name: whole characters in, whole characters out.
#include "platform/services/name_entry.h"

#include <gtest/gtest.h>

TEST(name_entry, types_and_takes_back_whole_characters) {
  engine::name_entry e(8);
  e.start("Player");
  for (int i = 0; i < 6; ++i) e.backspace();
  EXPECT_EQ(e.text(), "");
  e.backspace();  // nothing left: nothing happens
  e.type("Nour");
  e.type("\xd8\xa8");  // an Arabic letter, two bytes
  EXPECT_EQ(e.text(), "Nour\xd8\xa8");
  e.backspace();
  EXPECT_EQ(e.text(), "Nour");
  e.type("\t\n\x7f");  // control characters are not typed
  e.type("\xff\xd8");  // nor bytes that start no whole character
  EXPECT_EQ(e.text(), "Nour");
  e.type("abc\xd8\xa8z");  // 8 bytes at most, a character never cut
  EXPECT_EQ(e.text(), "Nourabc");
  e.type("de");
  EXPECT_EQ(e.text(), "Nourabcd");
}
