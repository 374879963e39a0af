// The scripted mode as a program: its exit statuses and messages, its memory, the WAV capture.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/bios_clock.h"
#include "support/child_run.h"
#include "support/fixtures.h"
#include "support/two_builds.h"

namespace {

struct RunCase {
    const char* name;
    const char* script;
    const char* args;
    int status;
    const char* err;  // stderr must contain this
};

TEST(ScriptProgram, ExitStatusesAndMessages) {
    const RunCase cases[] = {
        {"exit", "key down 3\nkey space\n", "", 0, ""},
        {"ended", "key down\n", "", 3, "script ended"},
        {"bad_line", "key down\nfrobnicate\n", "", 2, "run.script:2: unknown command"},
        {"missing", "", "--script nothere.script", 2, "nothere.script:0: cannot read script"},
        {"directory", "", "--script .", 2, ".:0: cannot read script: Is a directory"},
        {"empty_name", "", "--script ''", 2, ":0: cannot read script: No such file"},
        {"empty_wav", "key space\n", "--wav ''", 2, "--wav needs a file name"},
        {"unknown_arg", "", "--frob", 2, "usage: bloxen"},
        {"wav_dir", "key space\n", "--wav no/such/dir.wav", 2, "cannot write no/such/dir.wav"},
    };
    for (const RunCase& c : cases) {
        const auto dir = fixtures::temp_dir(std::string("run-") + c.name);
        const auto result = fixtures::run_bloxen(dir, c.script, c.args);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << c.name << ": " << result.err;
    }
}

using fixtures::ChildRun;
using fixtures::run_child;

// A name too long for the system is quoted in part, and refused for being too long: a shot of
// that name is not taken for the high-score table's, and a script of that name cannot be read.
TEST(ScriptProgram, ALongNameIsQuotedInPart) {
    const std::string name(100000, 'n');
    const std::string shown = "..." + std::string(36, 'n') + ".png (100004 bytes)";
    const auto dir = fixtures::temp_dir("run-long-name");
    const fixtures::RunResult shot = fixtures::run_bloxen(dir, "shot " + name + ".png\n");
    EXPECT_EQ(shot.status, 2);
    EXPECT_EQ(shot.err, "run.script:1: shot " + shown + ": File name too long\n");
    const fixtures::CommandResult script =
        fixtures::run_command_line("'" BLOXEN_EXE "'", dir, "--script " + name + ".png");
    EXPECT_EQ(script.status, 2);
    EXPECT_EQ(script.output, shown + ":0: cannot read script: File name too long\n");
}

// A script without an end, or longer than any script, is refused with one line and status 2
// before it fills the memory.
TEST(ScriptProgram, AScriptWithoutAnEndIsRefused) {
    struct Case {
        const char* what;
        const char* program;  // run as PROGRAM --script FILE
        const char* file;
        const char* err;
    };
    const std::string exe = "'" BLOXEN_EXE "'";
    const std::string too_long = ":0: larger than 67108864 bytes\n";
    const Case cases[] = {
        {"a device", "", "/dev/zero",
         "/dev/zero:0: cannot read script: not a plain file or a pipe\n"},
        {"a file over the limit", "", "huge.script", nullptr},
        {"a pipe without an end", "yes 'wait 1' | ", "/dev/stdin", nullptr},
    };
    const auto dir = fixtures::temp_dir("run-endless");
    std::ofstream(dir / "huge.script").close();
    std::filesystem::resize_file(dir / "huge.script", (std::uintmax_t(64) << 20) + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fixtures::CommandResult r = fixtures::run_command_line(
            std::string(c.program) + exe, dir, std::string("--script ") + c.file);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.output, c.err ? std::string(c.err) : c.file + too_long);
    }
}

TEST(ScriptProgram, MemoryStaysWithinTheScriptsSize) {
    // A megabyte of long key lines behind an Exit: the lines are checked, never run.
    const std::string exit_now = "key down 3\nkey space\n";
    std::string big = exit_now;
    while (big.size() < (1u << 20)) big += "key down 1000\n";
    const auto dir = fixtures::temp_dir("run-memory");
    const ChildRun small = run_child(dir, exit_now);
    const ChildRun large = run_child(dir, big);
    ASSERT_EQ(small.status, 0) << small.err;
    ASSERT_EQ(large.status, 0) << large.err;
    const long small_kib = small.peak_kib;
    const long big_kib = large.peak_kib;
    ASSERT_GT(small_kib, 0);
    // A megabyte of text and a little more; expanding the counts took over 150 MB.
    EXPECT_LT(big_kib - small_kib, 16 * 1024) << small_kib << " KiB, then " << big_kib << " KiB";
}

TEST(ScriptProgram, ABadScriptStopsBeforeAnythingRuns) {
    const auto dir = fixtures::temp_dir("run-bad-first");
    const auto result = fixtures::run_bloxen(dir, "shot early.png\nkey space\nwhat\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "early.png"));
}

// Past a file-size limit (ulimit -f) a write fails as on a full disk: one line with the cause,
// no file left half written, and the program goes on or ends as it would then. The limit's
// signal is not ignored here: the program must not die of it.
TEST(ScriptProgram, AFileSizeLimitIsAFullDisk) {
    struct Case {
        const char* what;
        std::string script;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"a save", fixtures::dropped_game_script("LIMIT"), 0,
         "bloxen: the scores were not saved: DATA.BLS: File too large\n"},
        {"a shot", "shot big.png\n", 2, "run.script:1: cannot write big.png: File too large\n"},
    };
    std::string old_table;
    for (int i = 0; i < 10; ++i) old_table += "OLD" + std::to_string(i) + ":-1;\r\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dir = fixtures::temp_dir(std::string("run-fsize-") + c.what);
        std::ofstream(dir / "DATA.BLS", std::ios::binary) << old_table;
        // Room for the line on stderr, not for the table or the picture.
        const ChildRun run = fixtures::run_child(dir, c.script, {}, [] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{64, 64};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(fixtures::read_file(dir / "DATA.BLS"), old_table);
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            left.insert(entry.path().filename().string());
        }
        EXPECT_EQ(left, (std::set<std::string>{"DATA.BLS", "run.script", "stderr.txt"}));
    }
}

// The data size a WAV header gives.
std::size_t data_bytes_claimed(const std::string& wav) {
    std::size_t n = 0;
    for (int i = 3; i >= 0; --i) n = n * 256 + std::uint8_t(wav[40 + std::size_t(i)]);
    return n;
}

TEST(ScriptProgram, AWavThatCannotBeWrittenEndsWithStatusOneAndNoFalseHeader) {
    // 100 ticks of the menu are 5.5 s of audio, 480 KB; the limit stops it at 64 KB.
    const std::string script = "wait 100\nkey down 3\nkey space\n";
    const auto dir = fixtures::temp_dir("run-wav-fail");
    // Failing while the game runs, and (with no time passing) only at the final flush.
    for (const char* text : {script.c_str(), "key down 3\nkey space\n"}) {
        const ChildRun full = run_child(dir, text, {"--wav", "/dev/full"});
        EXPECT_EQ(full.status, 1) << text;
        EXPECT_EQ(full.err, "bloxen: cannot write /dev/full: No space left on device\n") << text;
    }

    // The program itself takes the limit as a full disk: the signal it brings is not ignored
    // here.
    const ChildRun capped = run_child(dir, script, {"--wav", "out.wav"}, [] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(capped.status, 1);
    EXPECT_EQ(capped.err, "bloxen: cannot write out.wav: File too large\n");
    const std::string bytes = fixtures::read_file(dir / "out.wav");
    if (!bytes.empty()) {
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(data_bytes_claimed(bytes), bytes.size() - 44);
    }
}

TEST(ScriptProgram, WavCapturesSilenceOverVirtualTime) {
    const auto dir = fixtures::temp_dir("run-wav");
    // 100 ticks of the menu waiting, then Exit.
    const auto result =
        fixtures::run_bloxen(dir, "wait 100\nkey down 3\nkey space\n", "--wav out.wav");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string bytes = fixtures::read_file(dir / "out.wav");
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(data_bytes_claimed(bytes), bytes.size() - 44);
    const std::size_t samples = (bytes.size() - 44) / 2;
    // 100 ticks end at ms 5493: that many samples of 44100 a second.
    EXPECT_EQ(samples, std::size_t(bios_clock::first_ms_of_tick(100) * 44100 / 1000));
    EXPECT_EQ(bytes.find_first_not_of('\0', 44), std::string::npos);
}

}  // namespace
