// The one line of JSON `bloxen --check` prints, read strictly: anything else is a verifier
// that failed, and the submission could not be verified.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hall {

struct CheckedGame {
    std::int64_t score = 0, rows = 0, pieces = 0, ticks = 0, seed = 0;
    std::optional<std::string> name;
    bool ended = false;
};

struct CheckReport {
    std::string version, sha256;
    int status = 0;
    bool plausible = false;
    std::string reason;
    std::vector<CheckedGame> games;
};

std::optional<CheckReport> parse_check_report(std::string_view out);

// A game's ticks in milliseconds (a tick is 65536/1193182 s).
std::int64_t ticks_ms(std::int64_t ticks);

}  // namespace hall
