// Replays the golden cases through the real program and compares their screenshots with the
// expected PNGs under tests/expected/. BLOXEN_UPDATE_EXPECTED=1 rewrites those files on purpose.
//
// A golden case is files only (support/golden.h); the node build runs the same cases
// (node_build_program_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/fixtures.h"
#include "support/golden.h"
#include "support/shots.h"

namespace {

namespace fs = std::filesystem;

using golden::kStatusLine;
using golden::scripts_dir;
using golden::stated_status;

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

INSTANTIATE_TEST_SUITE_P(Scripts, Screens, ::testing::ValuesIn(golden::case_names()),
                         golden::test_name);

}  // namespace
