/*
 * Runs the same input through the native program and another build, and takes what the native one
 * did as the expected result. Script runs get a folder per build, and their stderr, sound file and
 * score table are compared afterwards; command lines and checks run both builds in one folder, one
 * after the other. Where a `same_lines` function is given, it rewrites the other build's output
 * before the comparison.
 */
#include "support/two_builds.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

#include "support/check_run.h"
#include "support/golden.h"
#include "support/shots.h"

namespace fixtures {

namespace fs = std::filesystem;

// `tag` keeps the folders of different callers apart: tag web and name a give web-native-a and
// web-a.
TwoRuns run_both(const std::string& tag, const std::string& name, const std::string& text,
                 const std::string& table, const std::string& other) {
    TwoRuns runs{temp_dir(tag + "-native-" + name), temp_dir(tag + "-" + name), {}, {}};
    for (const fs::path& dir : {runs.native_dir, runs.other_dir}) {
        // Both folders get the table before either program starts. Binary mode keeps its line ends
        // as given, and an empty table leaves no file at all.
        if (!table.empty()) std::ofstream(dir / "DATA.BLS", std::ios::binary) << table;
    }
    runs.native = run_bloxen(runs.native_dir, text, "--wav out.wav");
    runs.other = run_bloxen(runs.other_dir, text, "--wav out.wav", other);
    return runs;
}

void expect_golden_case(const std::string& tag, const std::string& name, const std::string& other,
                        SameLines same_lines) {
    const std::string text = read_file(golden::scripts_dir() / (name + ".script"));
    const std::optional<int> status = golden::stated_status(text);
    // Ends the function when no status is stated, so the dereference below always has a value.
    ASSERT_TRUE(status) << name << " states no exit status";
    const TwoRuns runs = run_both(tag, name, text, "", other);
    EXPECT_EQ(runs.other.status, *status) << runs.other.err;
    expect_same_results(runs, text, same_lines ? same_lines(runs.other.err) : runs.other.err);
}

TwoRuns expect_table_game(const std::string& tag, const std::string& other, SameLines same_lines) {
    const std::string text = read_file(fs::path(BLOXEN_TEST_DIR) / "fixtures" / "hs_game.script");
    EXPECT_FALSE(text.empty());
    // The rows end in three different ways (LF, CR LF, CR CR LF), so both builds have to read the
    // same uneven table.
    const TwoRuns runs = run_both(tag, "hs-game", text, "A:500;\nB:100;\r\nC:50;\r\r\n", other);
    EXPECT_EQ(runs.other.status, 0) << runs.other.err;
    EXPECT_EQ(runs.native.status, 0) << runs.native.err;
    expect_same_results(runs, text, same_lines ? same_lines(runs.other.err) : runs.other.err);
    return runs;
}

// A file missing on both sides counts as equal, so a run that writes no score table still passes.
// A file on one side only fails.
void expect_same_bytes(const fs::path& native_file, const fs::path& other_file) {
    const bool native_has = fs::exists(native_file);
    EXPECT_EQ(fs::exists(other_file), native_has) << other_file;
    if (!native_has) return;
    const std::string native = read_file(native_file);
    const std::string other = read_file(other_file);
    // Not EXPECT_EQ: a WAV is megabytes, too much to print.
    EXPECT_TRUE(other == native) << other_file << " differs: " << other.size()
                                 << " bytes from the other build, " << native.size()
                                 << " from the native program";
    // A file either build makes gets what a plain create gives (the node build's C library
    // has no umask of its own to go by).
    EXPECT_EQ(fs::status(other_file).permissions(), fs::status(native_file).permissions())
        << other_file;
}

void expect_same_file(const TwoRuns& runs, const std::string& file) {
    expect_same_bytes(runs.native_dir / file, runs.other_dir / file);
}

void expect_same_results(const TwoRuns& runs, const std::string& script,
                         const std::string& other_err) {
    EXPECT_EQ(other_err, runs.native.err);
    // The pictures are held against the stored expected PNGs, not against the native run's.
    expect_shots_match(runs.other_dir, script);
    expect_same_file(runs, "out.wav");
    expect_same_file(runs, "DATA.BLS");
}

// Each argument line must give its listed status in both builds and the same output. With
// `own_help` set, the other build's help only has to contain that text.
void expect_native_command_line(const std::string& tag, const std::string& other,
                                SameLines same_lines, const char* own_help) {
    const struct {
        const char* args;
        int status;
    } cases[] = {{"--version", 0},
                 {"--help", 0},
                 {"--bogus", 2},
                 {"--script", 2},
                 {"--script missing.script", 2},
                 {"--wav out.wav", 2},
                 {"--record a --replay b", 2},
                 {"--check missing.script", 2},
                 {"--check a --mute", 2}};
    const fs::path dir = temp_dir(tag + "-command-line");
    for (const auto& c : cases) {
        // The native path is quoted for the shell here, while `other` goes in as it is because it
        // may be several words, such as node and a script. The output is read back before the
        // second run overwrites the same out.txt.
        const CommandResult native = run_command_line("'" BLOXEN_EXE "'", dir, c.args);
        const CommandResult built = run_command_line(other, dir, c.args);
        const std::string out = same_lines ? same_lines(built.output) : built.output;
        EXPECT_EQ(native.status, c.status) << c.args;
        EXPECT_EQ(built.status, c.status) << c.args;
        if (own_help && std::string_view(c.args) == "--help") {
            EXPECT_NE(out.find(own_help), std::string::npos) << out;
        } else {
            EXPECT_EQ(out, native.output) << c.args;
        }
    }
}

// Checks good recordings, which must end with 0, and bad ones, which must end with 2, comparing
// stdout and stderr of the two builds each time.
void expect_check_like_native(const std::string& tag, const std::string& other) {
    int n = 0;
    const auto compare = [&](const std::string& script, const std::string& file, int status) {
        // The counter gives each comparison a new folder, so no script is left over from the one
        // before.
        const fs::path dir = temp_dir(tag + "-check-" + std::to_string(++n));
        fs::create_directory(dir / "home");
        // An empty script writes no file, so the check runs without a run.script in the folder.
        if (!script.empty()) std::ofstream(dir / "run.script", std::ios::binary) << script;
        const CheckRun native = run_check(dir, file);
        const CheckRun run = run_check(dir, file, other);
        EXPECT_EQ(native.status, status) << native.err;
        EXPECT_EQ(run.status, status) << run.err.substr(0, 300);
        EXPECT_EQ(run.out, native.out);
        EXPECT_EQ(run.err, native.err);
        // Ties stdout to the status: a check ending in 0 must print something there, and one
        // ending in 2 must print nothing.
        EXPECT_EQ(native.out.empty(), status != 0);
    };
    std::vector<fs::path> recordings = {fs::path(BLOXEN_TEST_DIR) / "fixtures" /
                                        "checked_game.script"};
    // The golden scripts are expected to check with 0 as well, whatever exit status their comment
    // line states for a run.
    for (const std::string& name : golden::case_names()) {
        recordings.push_back(golden::scripts_dir() / (name + ".script"));
    }
    for (const fs::path& recording : recordings) {
        SCOPED_TRACE(recording.filename());
        compare(without_shots(read_file(recording)), "run.script", 0);
    }
    for (const BadRecording& bad : bad_recordings()) {
        SCOPED_TRACE(bad.what);
        compare(bad.script, bad.file, 2);
    }
}

CommandResult run_command_line(const std::string& program, const fs::path& dir,
                               const std::string& args) {
    // `dir` is quoted but `program` and `args` are left for the shell to split. Stdout is
    // redirected first and stderr then joined to it, so both land in out.txt.
    const std::string command =
        "cd '" + dir.string() + "' && " + program + " " + args + " > out.txt 2>&1";
    const int raw = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which matches none of the statuses listed
    // above.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir / "out.txt")};
}

}  // namespace fixtures
