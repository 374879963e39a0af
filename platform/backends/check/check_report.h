// The one line of JSON that `--check` prints for a recording.
#pragma once

#include <string>
#include <string_view>

#include "platform/backends/check/check_games.h"

namespace check {

struct Report {
    std::string sha256;
    int status = 0;     // the replayed program's exit status
    std::string doubt;  // empty when plausible
    const std::vector<Game>* games = nullptr;
};

// {"version":..,"sha256":..,"status":..,"plausible":..,"reason":..,"games":[..]} and a line
// feed: no blanks, names in UTF-8.
std::string report_json(const Report& report);

// A JSON string of code page 437 text, quotes included.
std::string json_string_cp437(std::string_view text);

}  // namespace check
