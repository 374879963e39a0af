// The node build of the WebAssembly game (web/, `make web`) against the native program: every
// golden case gives the exit status its script states and the expected shots, and the speaker's
// WAV and DATA.BLS come out byte for byte as the native program writes them.
#include <gtest/gtest.h>

#if defined(BLOXEN_WEB_DIR)

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixtures.h"
#include "support/golden.h"
#include "support/two_builds.h"

namespace {

namespace fs = std::filesystem;
using fixtures::read_file;

const std::string kNode = "node '" BLOXEN_WEB_DIR "/node/bloxen.js'";

using Runs = fixtures::TwoRuns;
using fixtures::expect_same_file;

Runs run_both(const std::string& name, const std::string& text, const std::string& table) {
    return fixtures::run_both("node", name, text, table, kNode);
}

class NodeBuild : public ::testing::TestWithParam<std::string> {};

TEST_P(NodeBuild, RunsTheGoldenCaseAsTheNativeProgram) {
    fixtures::expect_golden_case("node", GetParam(), kNode);
}

INSTANTIATE_TEST_SUITE_P(Golden, NodeBuild, ::testing::ValuesIn(golden::case_names()),
                         golden::test_name);

// A table that the game reads, ranks a score into and saves: the file the node build leaves
// is the native program's, byte for byte. Its lines end three ways; all read alike, so the
// shots are those of the native program's own test of this game.
TEST(NodeBuildTable, SavesTheTableAsTheNativeProgram) {
    fixtures::expect_table_game("node", kNode);
}

// Scripts that the native program refuses with status 2 are refused alike, with the same
// short line and no file written.
TEST(NodeBuildScripts, RefusesWhatTheNativeProgramRefuses) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"huge-word", "key " + std::string(10 << 20, 'a') + "\n"},
        {"huge-number", "wait " + std::string(10 << 20, '9') + "\n"},
        {"shot-not-utf8", "shot \xff\xfe.png\n"},
        {"shot-latin1-name", "shot caf\xe9.png\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Runs runs = run_both(c.name, c.text, "");
        EXPECT_EQ(runs.native.status, 2) << runs.native.err;
        EXPECT_EQ(runs.other.status, 2) << runs.other.err.substr(0, 300);
        EXPECT_EQ(runs.other.err, runs.native.err);
        EXPECT_LT(runs.native.err.size(), 200u);
        for (const fs::path& dir : {runs.native_dir, runs.other_dir}) {
            for (const auto& entry : fs::directory_iterator(dir)) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == "run.script" || name == "stderr.txt") << name;
            }
        }
    }
}

TEST(NodeBuildCheck, PrintsWhatTheNativeProgramPrints) {
    fixtures::expect_check_like_native("node", kNode);
}

TEST(NodeBuildCommandLine, KeepsTheNativeContract) {
    fixtures::expect_native_command_line("node", kNode);
}

}  // namespace

#endif  // BLOXEN_WEB_DIR
