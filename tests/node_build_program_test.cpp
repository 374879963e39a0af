// The node build of the WebAssembly game (web/, `make web`) against the native program: every
// golden case gives the exit status its script states and the expected shots, and the speaker's
// WAV and DATA.BLS come out byte for byte as the native program writes them.
#include <gtest/gtest.h>

#if defined(BLOXEN_WEB_DIR)

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fixtures.h"
#include "support/golden.h"
#include "support/shots.h"

namespace {

namespace fs = std::filesystem;
using fixtures::read_file;

const std::string kNode = "node '" BLOXEN_WEB_DIR "/node/bloxen.js'";

struct Runs {
    fs::path native_dir;
    fs::path node_dir;
    fixtures::RunResult native;
    fixtures::RunResult node;
};

// Runs the script through both programs, each in a directory of its own that starts with
// `table` as DATA.BLS (none when empty).
Runs run_both(const std::string& name, const std::string& text, const std::string& table) {
    Runs runs{fixtures::temp_dir("native-" + name), fixtures::temp_dir("node-" + name), {}, {}};
    for (const fs::path& dir : {runs.native_dir, runs.node_dir}) {
        if (!table.empty()) std::ofstream(dir / "DATA.BLS", std::ios::binary) << table;
    }
    runs.native = fixtures::run_bloxen(runs.native_dir, text, "--wav out.wav");
    runs.node = fixtures::run_bloxen(runs.node_dir, text, "--wav out.wav", kNode);
    return runs;
}

// The same bytes in both directories, or the file missing from both.
void expect_same_file(const Runs& runs, const char* file) {
    const bool native_has = fs::exists(runs.native_dir / file);
    EXPECT_EQ(fs::exists(runs.node_dir / file), native_has) << file;
    if (!native_has) return;
    const std::string native = read_file(runs.native_dir / file);
    const std::string node = read_file(runs.node_dir / file);
    // Not EXPECT_EQ: a WAV is megabytes, too much to print.
    EXPECT_TRUE(node == native) << file << " differs: " << node.size() << " bytes from node, "
                                << native.size() << " from the native program";
    // A file either build makes gets what a plain create gives (the node build's C library
    // has no umask of its own to go by).
    EXPECT_EQ(fs::status(runs.node_dir / file).permissions(),
              fs::status(runs.native_dir / file).permissions())
        << file;
}

class NodeBuild : public ::testing::TestWithParam<std::string> {};

TEST_P(NodeBuild, RunsTheGoldenCaseAsTheNativeProgram) {
    const std::string& name = GetParam();
    const std::string text = read_file(golden::scripts_dir() / (name + ".script"));
    const std::optional<int> status = golden::stated_status(text);
    ASSERT_TRUE(status) << name << " states no exit status";

    const Runs runs = run_both(name, text, "");
    EXPECT_EQ(runs.node.status, *status) << runs.node.err;
    EXPECT_EQ(runs.node.err, runs.native.err);
    fixtures::expect_shots_match(runs.node_dir, text);
    expect_same_file(runs, "out.wav");
    expect_same_file(runs, "DATA.BLS");
}

INSTANTIATE_TEST_SUITE_P(Golden, NodeBuild, ::testing::ValuesIn(golden::case_names()),
                         golden::test_name);

// A table that the game reads, ranks a score into and saves: the file the node build leaves
// is the native program's, byte for byte. Its lines end three ways; all read alike, so the
// shots are those of the native program's own test of this game.
TEST(NodeBuildTable, SavesTheTableAsTheNativeProgram) {
    const std::string text = read_file(fs::path(BLOXEN_TEST_DIR) / "fixtures" / "hs_game.script");
    ASSERT_FALSE(text.empty());
    const Runs runs = run_both("hs-game", text, "A:500;\nB:100;\r\nC:50;\r\r\n");
    EXPECT_EQ(runs.node.status, 0) << runs.node.err;
    EXPECT_EQ(runs.native.status, 0) << runs.native.err;
    fixtures::expect_shots_match(runs.node_dir, text);
    expect_same_file(runs, "DATA.BLS");
    expect_same_file(runs, "out.wav");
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
        EXPECT_EQ(runs.node.status, 2) << runs.node.err.substr(0, 300);
        EXPECT_EQ(runs.node.err, runs.native.err);
        EXPECT_LT(runs.native.err.size(), 200u);
        for (const fs::path& dir : {runs.native_dir, runs.node_dir}) {
            for (const auto& entry : fs::directory_iterator(dir)) {
                const std::string name = entry.path().filename().string();
                EXPECT_TRUE(name == "run.script" || name == "stderr.txt") << name;
            }
        }
    }
}

TEST(NodeBuildCommandLine, KeepsTheNativeContract) {
    struct Case {
        const char* args;
        int status;
    };
    const Case cases[] = {{"--version", 0},
                          {"--help", 0},
                          {"--bogus", 2},
                          {"--script", 2},
                          {"--script missing.script", 2},
                          {"--wav out.wav", 2}};
    const fs::path dir = fixtures::temp_dir("node-command-line");
    for (const Case& c : cases) {
        std::string out[2];
        int status[2];
        const std::string programs[2] = {"'" BLOXEN_EXE "'", kNode};
        for (int i = 0; i < 2; ++i) {
            const std::string command =
                "cd '" + dir.string() + "' && " + programs[i] + " " + c.args + " > out.txt 2>&1";
            const int raw = std::system(command.c_str());
            status[i] = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            out[i] = read_file(dir / "out.txt");
        }
        EXPECT_EQ(status[0], c.status) << c.args;
        EXPECT_EQ(status[1], c.status) << c.args;
        EXPECT_EQ(out[1], out[0]) << c.args;
    }
}

}  // namespace

#endif  // BLOXEN_WEB_DIR
