// Replays scripts through the real program and compares their screenshots with the expected
// PNGs under tests/expected/. BLOXEN_UPDATE_EXPECTED=1 rewrites those files on purpose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/png_image.h"
#include "platform/script.h"
#include "support/fixtures.h"

namespace {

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

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool updating() {
    const char* flag = std::getenv("BLOXEN_UPDATE_EXPECTED");
    return flag && *flag && std::string(flag) != "0";
}

class Screens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(Screens, MatchExpected) {
    const ScreenCase& c = GetParam();
    const std::filesystem::path script_path =
        source_dir() / "scripts" / (std::string(c.name) + ".script");
    const std::string text = read_text(script_path);
    ASSERT_FALSE(text.empty()) << "missing " << script_path;
    std::string error;
    const std::optional<Script> script = parse_script(text, script_path.string(), &error);
    ASSERT_TRUE(script) << error;

    const std::filesystem::path dir = fixtures::temp_dir(std::string("screens-") + c.name);
    const fixtures::RunResult run = fixtures::run_bloxen(dir, text);
    EXPECT_EQ(run.status, c.status) << run.err;

    for (const ScriptLine& line : script->lines) {
        if (line.kind != ScriptLine::Shot) continue;
        const std::filesystem::path actual_path = dir / line.path;
        const std::filesystem::path expected_path = source_dir() / "expected" / line.path;
        const std::optional<RgbImage> actual = read_png(actual_path.string(), &error);
        ASSERT_TRUE(actual) << error;
        if (updating()) {
            std::filesystem::copy_file(actual_path, expected_path,
                                       std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        const std::optional<RgbImage> expected = read_png(expected_path.string(), &error);
        ASSERT_TRUE(expected) << error << " (run with BLOXEN_UPDATE_EXPECTED=1 to create it)";
        ASSERT_EQ(actual->width, expected->width);
        ASSERT_EQ(actual->height, expected->height);
        long differing = 0;
        int first_x = -1;
        int first_y = -1;
        for (int y = 0; y < actual->height; ++y) {
            for (int x = 0; x < actual->width; ++x) {
                if (actual->at(x, y) == expected->at(x, y)) continue;
                if (differing++ == 0) {
                    first_x = x;
                    first_y = y;
                }
            }
        }
        EXPECT_EQ(differing, 0) << line.path << ": " << differing << " pixels differ, first at ("
                                << first_x << ", " << first_y << "); actual kept in "
                                << actual_path;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Screens, ::testing::ValuesIn(kScreenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
