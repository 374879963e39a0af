// The temporary files of a save, as every system's replace() names them: the target's name,
// '.' and six letters or digits.
#pragma once

#include <cstddef>
#include <ctime>
#include <string_view>

namespace replace_file {

inline constexpr std::size_t kTempSuffixLength = 6;
// A leftover younger than this may belong to another copy of the game saving at this moment.
inline constexpr std::time_t kLeftoverAge = 60;

// Whether `name` is `prefix` and six characters of the kind a temporary name ends with.
inline bool temp_name_of(std::string_view name, std::string_view prefix) {
    if (name.size() != prefix.size() + kTempSuffixLength || !name.starts_with(prefix)) return false;
    for (char c : name.substr(prefix.size())) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

}  // namespace replace_file
