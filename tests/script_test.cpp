// The scripted mode: its language, its stepping rules and the program's exit statuses.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <vector>

#include "platform/backends/script/script.h"
#include "platform/bios_clock.h"
#include "platform/keyboard.h"
#include "support/child_run.h"
#include "support/fixtures.h"

namespace {

struct BadLine {
    const char* text;
    const char* message;  // what stderr must contain
};

TEST(ScriptParser, RejectsBadLinesNamingFileAndLine) {
    const BadLine cases[] = {
        {"jump 3", "s.script:3: unknown command 'jump'"},
        {"seed -1", "s.script:3: seed must be a number from 0 to 4294967295"},
        {"seed 4294967296", "s.script:3: seed must be"},
        {"clock 1573040", "s.script:3: clock tick must be a number from 0 to 1573039"},
        {"key nosuch", "s.script:3: unknown key name 'nosuch'"},
        {"key a x", "s.script:3: key count must be"},
        {"raw 256 0", "s.script:3: scan code must be"},
        {"raw 1", "s.script:3: character code must be"},
        {"wait", "s.script:3: wait ticks must be"},
        // The euro sign and U+FFFD are well-formed but not in code page 437.
        {"type \xE2\x82\xAC", "s.script:3: cannot type U+20AC: code page 437"},
        {"type \xEF\xBF\xBD", "s.script:3: cannot type U+FFFD"},
        // Overlong forms, surrogates, past U+10FFFF, cut short, a stray continuation byte.
        {"type \xC0\x80", "s.script:3: type: not valid UTF-8 at column 6"},
        {"type A\xC1\x81", "s.script:3: type: not valid UTF-8 at column 7"},
        {"type \xE0\x81\x81", "s.script:3: type: not valid UTF-8"},
        {"type \xF0\x80\x81\x81", "s.script:3: type: not valid UTF-8"},
        {"type \xED\xA0\x80", "s.script:3: type: not valid UTF-8"},
        {"type \xF4\x90\x80\x80", "s.script:3: type: not valid UTF-8"},
        {"type \xF8\x88\x80\x80\x80", "s.script:3: type: not valid UTF-8"},
        {"type \xC3", "s.script:3: type: not valid UTF-8"},
        {"type \x80", "s.script:3: type: not valid UTF-8"},
        {"shot", "s.script:3: shot needs a file name"},
    };
    for (const BadLine& c : cases) {
        std::string error;
        const std::string text = std::string("# comment\n\n") + c.text + "\n";
        EXPECT_FALSE(parse_script(text, "s.script", &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
}

// Every line that does something, with its number and keystrokes.
struct Parsed {
    ScriptLine line;
    std::vector<std::uint16_t> keys;
};

std::vector<Parsed> parsed_lines(const Script& script) {
    std::vector<Parsed> out;
    ScriptReader reader(script);
    while (const std::optional<ScriptLine> line = reader.next()) {
        out.push_back({*line, {}});
        for_each_key(*line, [&](std::uint16_t word) { out.back().keys.push_back(word); });
    }
    return out;
}

TEST(ScriptParser, AcceptsEveryLineKind) {
    std::string error;
    const auto script = parse_script(
        "seed 4294967295\r\nclock 1573039\nkey a 0\nkey down 3\nraw 255 255\n"
        "type \xC3\xA4 b\ntype\n\nwait 0\nshot x.png\n  # indented comment\nkey z 1000",
        "s.script", &error);
    ASSERT_TRUE(script) << error;
    const std::vector<Parsed> lines = parsed_lines(*script);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].line.value, 4294967295u);
    EXPECT_TRUE(lines[2].keys.empty());
    EXPECT_EQ(lines[3].keys, std::vector<std::uint16_t>(3, 80 * 256));
    EXPECT_EQ(lines[4].keys, std::vector<std::uint16_t>{0xFFFF});
    // a-umlaut is CP437 0x84 with no US key; the blank and b have theirs.
    EXPECT_EQ(lines[5].keys, (std::vector<std::uint16_t>{0x0084, 57 * 256 + ' ', 48 * 256 + 'b'}));
    EXPECT_TRUE(lines[6].keys.empty());
    EXPECT_EQ(lines[7].line.kind, ScriptLine::Wait);
    EXPECT_EQ(lines[7].line.line_no, 9u);  // the blank line counts
    EXPECT_EQ(lines[8].line.path, "x.png");
    EXPECT_EQ(lines[9].keys.size(), 1000u);
    EXPECT_EQ(lines[9].line.line_no, 12u);
}

TEST(ScriptStepping, AWaitPassesOneTickPerNonBlockingLook) {
    fixtures::use_script("wait 3\nkey a\n");
    for (int look = 1; look <= 3; ++look) {
        EXPECT_EQ(bioskey(1), 0);
        EXPECT_EQ(biostime(0, 0), look);
    }
    EXPECT_NE(bioskey(1), 0);  // the fourth look reaches the key
    EXPECT_EQ(biostime(0, 0), 3);
    EXPECT_NE(bioskey(1), 0);  // a key waiting: no step
    EXPECT_EQ(getch(), 'a');
}

TEST(ScriptStepping, ABlockingReadPassesAWaitWhole) {
    fixtures::use_script("wait 5\nkey b\nwait 2\nkey c\n");
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(biostime(0, 0), 5);
    EXPECT_EQ(bioskey(0) & 0xFF, 'c');
    EXPECT_EQ(biostime(0, 0), 7);
}

TEST(ScriptStepping, WaitsGoToTheFirstMillisecondOfTheNextTick) {
    fixtures::use_script("wait 1\nkey a\n");
    delay(30);  // part way into tick 0
    EXPECT_EQ(bioskey(1), 0);
    EXPECT_EQ(biostime(0, 0), 1);
    delay(54);  // 55 + 54 = 109 ms: still tick 1, the next begins at 110
    EXPECT_EQ(biostime(0, 0), 1);
    delay(1);
    EXPECT_EQ(biostime(0, 0), 2);
}

TEST(ScriptStepping, SeedClockAndEmptyKeyLinesAreCarriedOutOnTheWay) {
    fixtures::use_script("clock 1573030\nwait 0\nkey a 0\ntype\nkey x\nwait 12\nkey y\n");
    EXPECT_NE(bioskey(1), 0);
    EXPECT_EQ(biostime(0, 0), 1573030);
    EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(getch(), 'y');
    EXPECT_EQ(biostime(0, 0), 2);  // back to 0 at midnight
}

TEST(ScriptStepping, AKeyLineQueuesAllItsKeystrokesAtOnce) {
    fixtures::use_script("key a 20\n");
    bioskey(1);
    EXPECT_EQ(keyboard::count(), 15);  // the rest is dropped, as the BIOS did
}

TEST(ScriptStepping, RunningOutWhileLookingEndsWithStatusThree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fixtures::use_script("key a\n");
            getch();
            bioskey(1);
        },
        ::testing::ExitedWithCode(3), "script ended");
}

struct RunCase {
    const char* name;
    const char* script;
    const char* args;
    int status;
    const char* err;  // stderr must contain this
};

TEST(ProgramRun, ExitStatusesAndMessages) {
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

TEST(ProgramRun, MemoryStaysWithinTheScriptsSize) {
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

TEST(ProgramRun, ABadScriptStopsBeforeAnythingRuns) {
    const auto dir = fixtures::temp_dir("run-bad-first");
    const auto result = fixtures::run_bloxen(dir, "shot early.png\nkey space\nwhat\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "early.png"));
}

// The data size a WAV header gives.
std::size_t data_bytes_claimed(const std::string& wav) {
    std::size_t n = 0;
    for (int i = 3; i >= 0; --i) n = n * 256 + std::uint8_t(wav[40 + std::size_t(i)]);
    return n;
}

TEST(ProgramRun, AWavThatCannotBeWrittenEndsWithStatusOneAndNoFalseHeader) {
    // 100 ticks of the menu are 5.5 s of audio, 480 KB; the limit stops it at 64 KB.
    const std::string script = "wait 100\nkey down 3\nkey space\n";
    const auto dir = fixtures::temp_dir("run-wav-fail");
    // Failing while the game runs, and (with no time passing) only at the final flush.
    for (const char* text : {script.c_str(), "key down 3\nkey space\n"}) {
        const ChildRun full = run_child(dir, text, {"--wav", "/dev/full"});
        EXPECT_EQ(full.status, 1) << text;
        EXPECT_EQ(full.err, "bloxen: cannot write /dev/full: No space left on device\n") << text;
    }

    const ChildRun capped = run_child(dir, script, {"--wav", "out.wav"}, [] {
        std::signal(SIGXFSZ, SIG_IGN);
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

TEST(ProgramRun, WavCapturesSilenceOverVirtualTime) {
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
