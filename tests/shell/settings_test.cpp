// The player's settings as read from a store that may have been edited from
// outside: whatever is there reads as a usable setting.
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "shell/keys.h"

namespace game {
namespace {

TEST(settings, whatever_the_store_holds_reads_as_a_usable_setting) {
  struct row {
    const char* what;
    std::function<void(engine::store&)> put;
    // Tells whether the settings read back are right. A row names just the fields it cares about,
    // so a field left out goes unchecked, as letter_names does in the first row.
    std::function<bool(const player_settings&)> holds;
  };
  const row rows[] = {
      {"an empty store gives the defaults", [](engine::store&) {},
       [](const player_settings& p) {
         return p.music == 100 && p.effects == 100 && !p.mute && !p.fullscreen && !p.show_frame_time;
       }},
      {"a negative volume is silence", [](engine::store& s) { s.set_int(keys::sevolume, -30); },
       [](const player_settings& p) { return p.effects == 0 && p.music == 100; }},
      {"a volume above 100 is full", [](engine::store& s) { s.set_int(keys::musicvolume, 1 << 30); },
       [](const player_settings& p) { return p.music == 100; }},
      {"a float under a volume key reads as the default",
       [](engine::store& s) { s.set_float(keys::musicvolume, 0.5f); },
       [](const player_settings& p) { return p.music == 100; }},
      {"a switch is on at 1 only",
       [](engine::store& s) {
         // The int 1 switches on, the ints 2 and -1 stay off though they are not zero, and 1.0f
         // stays off because a float does not count as the int 1. A plain test for non-zero would
         // fail here.
         s.set_int(keys::muteall, 1);
         s.set_int(keys::fullscreen, 2);
         s.set_int(keys::showframetime, -1);
         s.set_float(keys::letternames, 1.0f);
       },
       [](const player_settings& p) {
         return p.mute && !p.fullscreen && !p.show_frame_time && !p.letter_names;
       }},
  };
  for (const row& r : rows) {
    // A new store for each row, so that what one row put cannot reach the next.
    auto s = engine::make_memory_store();
    r.put(*s);
    EXPECT_TRUE(r.holds(read_settings(*s))) << r.what;
  }
}

}  // namespace
}  // namespace game
