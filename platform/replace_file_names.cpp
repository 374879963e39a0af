/*
 * Makes the random-looking names that a save's temporary files get and recognises them again, so
 * both functions must agree on mark, length and alphabet.
 */
#include "platform/replace_file_names.h"
#include "platform/replace_file.h"

#include <chrono>
#include <cstdint>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace replace_file {

std::string next_temp_name(const std::string& target) {
    // Seeded once per process; the clock and process id set copies of the game apart.
    static std::uint64_t state =
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        std::uint64_t(::getpid()) << 32;
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t z = state += 0x9E3779B97F4A7C15u;  // splitmix64
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9u;
    z = (z ^ z >> 27) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    std::string name = target + std::string(kTempMark);
    // Eight base-36 digits of z, lowest first; 36 leaves out the string's closing null.
    for (std::size_t i = 0; i < kTempLetters; ++i, z /= 36) name += kLetters[z % 36];
    return name;
}

bool temp_name_of(std::string_view name, std::string_view target) {
    // The length comes first, which keeps both substr calls in range: a 3-character target needs 3
    // + 13 + 8 = 24.
    if (name.size() != target.size() + kTempMark.size() + kTempLetters ||
        !name.starts_with(target) || name.substr(target.size(), kTempMark.size()) != kTempMark) {
        return false;
    }
    for (char c : name.substr(target.size() + kTempMark.size())) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace replace_file
