// A recording as `--check` takes it: one that can make it write nothing and finish soon.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/backends/script/script.h"
#include "platform/hardware.h"

namespace check {

// Four times what a hall takes, and hours of play.
inline constexpr std::size_t kMostBytes = 1 << 20;
// The waits of one recording add up to at most a day.
inline constexpr std::uint64_t kMostTicks = kTicksPerDay;

// Whether a parsed script is one to check: false with "FILE:LINE: message" for a `shot` line
// (a check writes no file) or waits longer in all than kMostTicks.
bool acceptable(const Script& script, std::string* error);

// Reads and parses FILE as load_script does, and refuses one of more than kMostBytes or one
// that is not acceptable.
std::optional<Script> load_recording(const std::string& file, std::string* error);

}  // namespace check
