// Screenshots of a scripted run against the expected PNGs under tests/expected/.
#pragma once

#include <filesystem>
#include <string>

namespace fixtures {

// Compares every PNG the script's "shot" lines wrote into `dir` with its expected file;
// BLOXEN_UPDATE_EXPECTED=1 rewrites the expected files on purpose instead.
void expect_shots_match(const std::filesystem::path& dir, const std::string& script_text);

}  // namespace fixtures
