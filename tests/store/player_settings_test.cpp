// The player's settings as read from a store that may have been edited from
// outside: whatever is there reads as a usable setting.
#include "platform/store/player_settings.h"

#include <gtest/gtest.h>

#include <functional>

namespace engine {
namespace {

namespace k = setting_keys;

TEST(player_settings, whatever_the_store_holds_reads_as_a_usable_setting) {
  struct row {
    const char* what;
    std::function<void(store&)> put;
    player_settings expected;
  };
  const row rows[] = {
      {"an empty store gives the defaults", [](store&) {}, {}},
      {"a negative volume is silence",
       [](store& s) { s.set_int(k::sevolume, -30); },
       {.effects = 0}},
      {"a volume above 100 is full", [](store& s) { s.set_int(k::musicvolume, 1 << 30); }, {}},
      {"a float under a volume key reads as the default",
       [](store& s) { s.set_float(k::musicvolume, 0.5f); },
       {}},
      {"a switch is on at 1 only",
       [](store& s) {
         s.set_int(k::muteall, 1);
         s.set_int(k::fullscreen, 2);
         s.set_int(k::showframetime, -1);
       },
       {.mute = true}},
      {"a float under a switch is off", [](store& s) { s.set_float(k::muteall, 1.0f); }, {}},
  };
  for (const row& r : rows) {
    auto s = make_memory_store();
    r.put(*s);
    EXPECT_EQ(read_player_settings(*s), r.expected) << r.what;
  }
}

}  // namespace
}  // namespace engine
