// The names of a save's temporary files, one rule for every system's replace(): the target's
// name, a mark and eight letters or digits.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace replace_file {

// Mended: saves clean up only their own temporary files. Any "DATA.BLS." and six letters or
// digits used to count as one, so the cleaner removed the player's DATA.BLS.backup or
// DATA.BLS.201912; the ending is now one no person would choose.
inline constexpr std::string_view kTempMark = ".bloxen-save-";
inline constexpr std::size_t kTempLetters = 8;
// The lock file beside the table, where one is needed: the target's name and this.
inline constexpr std::string_view kLockMark = ".bloxen-lock";

// How many names a save tries before it gives up.
inline constexpr int kTempAttempts = 100;

// A leftover younger than this may belong to another copy of the game saving at this moment.
inline constexpr std::time_t kLeftoverAge = 60;

// A fresh temporary name for a save of `target`, different at every call and in every process.
std::string next_temp_name(const std::string& target);

}  // namespace replace_file
