// Replays the golden cases through the real program and compares their screenshots with the
// expected PNGs under tests/expected/. BLOXEN_UPDATE_EXPECTED=1 rewrites those files on purpose.
//
// A golden case is files only: tests/scripts/NAME.script, which states the program's exit
// status in a comment line "# exit status: N", and the PNGs its "shot" lines name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.h"
#include "support/shots.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStatusLine = "# exit status: ";

fs::path scripts_dir() {
    return fs::path(BLOXEN_TEST_DIR) / "scripts";
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(scripts_dir())) {
        if (entry.path().extension() == ".script") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The status the script's comment line states; nothing without a well-formed one.
std::optional<int> stated_status(std::string_view text) {
    std::optional<int> status;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.starts_with(kStatusLine)) continue;
        line.remove_prefix(kStatusLine.size());
        int value = 0;
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        if (ec != std::errc() || ptr != line.data() + line.size() || status) return std::nullopt;
        status = value;
    }
    return status;
}

TEST(ScreenCases, StatusLineIsReadStrictly) {
    struct Case {
        const char* text;
        std::optional<int> status;
    };
    const Case cases[] = {
        {"# A case.\n# exit status: 3\nkey space\n", 3},
        {"# exit status: 0\r\nkey down\r\n", 0},
        {"key space\n", std::nullopt},
        {"# exit status: three\n", std::nullopt},
        {"# exit status: 3 or so\n", std::nullopt},
        {"# exit status: 3\n# exit status: 0\n", std::nullopt},  // two lines: which one?
    };
    for (const Case& c : cases) EXPECT_EQ(stated_status(c.text), c.status) << c.text;
}

class Screens : public ::testing::TestWithParam<std::string> {};

TEST_P(Screens, MatchExpected) {
    const std::string& name = GetParam();
    const fs::path script_path = scripts_dir() / (name + ".script");
    const std::string text = fixtures::read_file(script_path);
    ASSERT_FALSE(text.empty()) << "missing " << script_path;
    const std::optional<int> status = stated_status(text);
    ASSERT_TRUE(status) << script_path << " needs one line \"" << kStatusLine << "N\"";

    const fs::path dir = fixtures::temp_dir("screens-" + name);
    const fixtures::RunResult run = fixtures::run_bloxen(dir, text);
    EXPECT_EQ(run.status, *status) << run.err;
    fixtures::expect_shots_match(dir, text);
}

// Test names take letters, digits and underscores only.
std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Screens, ::testing::ValuesIn(case_names()), test_name);

}  // namespace
