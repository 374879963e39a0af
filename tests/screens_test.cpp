// Replays scripts through the real program and compares their screenshots with the expected
// PNGs under tests/expected/. BLOXEN_UPDATE_EXPECTED=1 rewrites those files on purpose.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fixtures.h"
#include "support/shots.h"

namespace {

using fixtures::read_file;

struct ScreenCase {
    const char* name;  // tests/scripts/<name>.script
    int status;        // expected exit status
};

const ScreenCase kScreenCases[] = {
    // menu
    {"menu_start", 3},
    {"menu_moves", 3},
    {"menu_exit", 0},
    {"menu_ignored_keys", 3},
    // game
    {"game_start", 3},
    {"game_moves", 3},
    {"game_rows", 3},
    {"game_over", 3},
    // high scores, menu picture, credits
    {"hs_empty", 3},
    {"menu_markers", 3},
    {"credits_screen", 3},
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

std::filesystem::path source_dir() {
    return BLOXEN_TEST_DIR;
}

class Screens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Screens, MatchExpected) {
    const ScreenCase& c = GetParam();
    const std::filesystem::path script_path =
        source_dir() / "scripts" / (std::string(c.name) + ".script");
    const std::string text = read_file(script_path);
    ASSERT_FALSE(text.empty()) << "missing " << script_path;

    const std::filesystem::path dir = fixtures::temp_dir(std::string("screens-") + c.name);
    const fixtures::RunResult run = fixtures::run_bloxen(dir, text);
    EXPECT_EQ(run.status, c.status) << run.err;
    fixtures::expect_shots_match(dir, text);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Screens, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
