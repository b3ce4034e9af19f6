// Every key of the saved progress, spelled once.
#pragma once

#include <array>
#include <string_view>

#include "platform/store/player_settings.h"

namespace game::keys {

inline constexpr const char* playtoken = "playtoken";
inline constexpr const char* Time = "Time";
// Each letter mode's own best, for its online board (letters/modebests.h).
inline constexpr const char* best_shooter = "best.shooter";    // integer score
inline constexpr const char* best_practice = "best.practice";  // float seconds

inline constexpr const char* HighScore = "HighScore";
inline constexpr const char* HighScore2 = "HighScore2";
inline constexpr const char* HighScore3 = "HighScore3";
inline constexpr const char* HighScore4 = "HighScore4";
inline constexpr const char* HighScore5 = "HighScore5";
inline constexpr const char* HighScore6 = "HighScore6";
inline constexpr const char* HighScore7 = "HighScore7";
inline constexpr const char* HighScore8 = "HighScore8";
inline constexpr const char* HighScore9 = "HighScore9";
// Best fare of district 1..9 (asakusa .. twael) by index 0..8.
inline constexpr std::array<const char*, 9> best_fare = {HighScore,  HighScore2, HighScore3,
                                                         HighScore4, HighScore5, HighScore6,
                                                         HighScore7, HighScore8, HighScore9};

inline constexpr const char* passcou1 = "passcou1";
inline constexpr const char* passcou2 = "passcou2";
inline constexpr const char* passcou3 = "passcou3";
inline constexpr const char* passcou4 = "passcou4";
inline constexpr const char* passcou5 = "passcou5";
inline constexpr const char* passcou6 = "passcou6";
inline constexpr const char* passcou7 = "passcou7";
inline constexpr const char* passcou8 = "passcou8";
// Passenger milestone of district 1..8 by index 0..7.
inline constexpr std::array<const char*, 8> milestone = {passcou1, passcou2, passcou3, passcou4,
                                                         passcou5, passcou6, passcou7, passcou8};

inline constexpr const char* petfood = "petfood";
inline constexpr const char* growth = "growth";
inline constexpr const char* pet = "pet";

inline constexpr const char* youwin = "youwin";
inline constexpr const char* youlose = "youlose";
inline constexpr const char* youwinconti = "youwinconti";

inline constexpr const char* winconti5 = "winconti5";
inline constexpr const char* winconti10 = "winconti10";
inline constexpr const char* winconti20 = "winconti20";
inline constexpr const char* win100 = "win100";
inline constexpr const char* win1000 = "win1000";
inline constexpr const char* win3000 = "win3000";

inline constexpr const char* TimesLanched = "TimesLanched";

// Keys of ours, beside the game's own.
// 1: the shooter and the practice show the cue letter's Latin name.
inline constexpr const char* letternames = "letternames";

// The player's settings (ours, beside the progress keys), spelled where the
// host that applies them reads them.
inline constexpr const char* musicvolume = engine::setting_keys::musicvolume;
inline constexpr const char* sevolume = engine::setting_keys::sevolume;
inline constexpr const char* muteall = engine::setting_keys::muteall;
inline constexpr const char* fullscreen = engine::setting_keys::fullscreen;
inline constexpr const char* showframetime = engine::setting_keys::showframetime;

}  // namespace game::keys
