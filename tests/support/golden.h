// The golden cases: tests/scripts/NAME.script, which states the program's exit status in a
// comment line "# exit status: N", and the PNGs under tests/expected/ its "shot" lines name.
// Every build that runs scripts runs the same cases.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace golden {

inline constexpr std::string_view kStatusLine = "# exit status: ";

std::filesystem::path scripts_dir();
// The case names, sorted.
std::vector<std::string> case_names();
// The status the script's comment line states; nothing without a well-formed one.
std::optional<int> stated_status(std::string_view text);
// A case's name as a test name: letters, digits and underscores only.
std::string test_name(const ::testing::TestParamInfo<std::string>& info);

}  // namespace golden
