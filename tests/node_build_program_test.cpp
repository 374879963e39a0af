// The node build of the WebAssembly game (web/, `make web`) against the native program: every
// golden case gives the exit status its script states and the expected shots, and the speaker's
// WAV and DATA.BLS come out byte for byte as the native program writes them.
#include <gtest/gtest.h>

#if defined(BLOXEN_WEB_DIR)

#include <sys/stat.h>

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

// A DATA.BLS that is a pipe reads as missing and its save is refused with one line, as the
// native program does it (the node program once waited on the pipe for ever).
TEST(NodeBuildTable, TakesAPipeForNoTableAsTheNativeProgram) {
    const fs::path native_dir = fixtures::temp_dir("node-pipe-native");
    const fs::path node_dir = fixtures::temp_dir("node-pipe");
    for (const fs::path& dir : {native_dir, node_dir}) {
        ASSERT_EQ(::mkfifo((dir / "DATA.BLS").c_str(), 0600), 0);
    }
    const std::string script = fixtures::dropped_game_script("PIPE");
    const fixtures::RunResult native = fixtures::run_bloxen(native_dir, script);
    const fixtures::RunResult node =
        fixtures::run_bloxen(node_dir, script, "", "timeout 60 " + kNode);
    EXPECT_EQ(native.status, 0) << native.err;
    EXPECT_EQ(node.status, 0) << node.err;
    EXPECT_EQ(native.err, "bloxen: the scores were not saved: DATA.BLS is not a plain file\n");
    EXPECT_EQ(node.err, native.err);
    EXPECT_TRUE(fs::is_fifo(node_dir / "DATA.BLS"));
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

// A script without an end is refused as the native program refuses it.
TEST(NodeBuildScripts, RefusesAScriptWithoutAnEnd) {
    const fs::path dir = fixtures::temp_dir("node-endless");
    const fixtures::CommandResult native =
        fixtures::run_command_line("'" BLOXEN_EXE "'", dir, "--script /dev/zero");
    const fixtures::CommandResult node =
        fixtures::run_command_line(kNode, dir, "--script /dev/zero");
    EXPECT_EQ(native.status, 2);
    EXPECT_EQ(node.status, 2);
    EXPECT_EQ(node.output, native.output);
}

TEST(NodeBuildCommandLine, KeepsTheNativeContract) {
    fixtures::expect_native_command_line("node", kNode);
}

}  // namespace

#endif  // BLOXEN_WEB_DIR
