// The scripted mode: its language and its stepping rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/backends/script/script.h"
#include "platform/bios_clock.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"

namespace {

struct BadLine {
    const char* text;
    const char* message;  // what stderr must contain
};

TEST(ScriptParser, RejectsBadLinesNamingFileAndLine) {
    // Columns count from 1: 'type ' fills 1 to 5, so a bad first byte is at column 6 and one after
    // 'A' at column 7. Clock tick 1573040 is refused because a day has that many ticks, numbered
    // from 0.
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
        // The callback adds to out.back(), so the line's record has to be pushed before its keys
        // are walked.
        for_each_key(*line, [&](std::uint16_t word) { out.back().keys.push_back(word); });
    }
    return out;
}

TEST(ScriptParser, AcceptsEveryLineKind) {
    std::string error;
    // The first line ends in CR LF and the rest in LF. The seed and clock values are the highest
    // allowed, one below those refused in the test above.
    const auto script = parse_script(
        "seed 4294967295\r\nclock 1573039\nkey a 0\nkey down 3\nraw 255 255\n"
        "type \xC3\xA4 b\ntype\n\nwait 0\nshot x.png\n  # indented comment\nkey z 1000\n",
        "s.script", &error);
    ASSERT_TRUE(script) << error;
    const std::vector<Parsed> lines = parsed_lines(*script);
    // Twelve lines of text less the blank one and the comment. Lines without keystrokes, such as
    // 'key a 0' and a bare 'type', still count.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0].line.value, 4294967295u);
    EXPECT_TRUE(lines[2].keys.empty());
    // A key word holds the scan code in the high byte and the character in the low one; the down
    // arrow has no character, so its word is 80 * 256 + 0.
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
    // A blocking read cannot come back without a key, so it runs through all 5 ticks in one call;
    // the second read adds 2 and the clock shows 7.
    EXPECT_EQ(getch(), 'b');
    EXPECT_EQ(biostime(0, 0), 5);
    EXPECT_EQ(bioskey(0) & 0xFF, 'c');
    EXPECT_EQ(biostime(0, 0), 7);
}

TEST(ScriptStepping, WaitsGoToTheFirstMillisecondOfTheNextTick) {
    fixtures::use_script("wait 1\nkey a\n");
    delay(30);  // part way into tick 0
    // Tick 1 starts at about 54.9 ms, so this look moves the clock from 30 ms to 55 ms, not a full
    // tick length on to 85 ms. The delays below depend on that start.
    EXPECT_EQ(bioskey(1), 0);
    EXPECT_EQ(biostime(0, 0), 1);
    delay(54);  // 55 + 54 = 109 ms: still tick 1, the next begins at 110
    EXPECT_EQ(biostime(0, 0), 1);
    delay(1);
    EXPECT_EQ(biostime(0, 0), 2);
}

TEST(ScriptStepping, SeedClockAndEmptyKeyLinesAreCarriedOutOnTheWay) {
    fixtures::use_script("clock 1573030\nwait 0\nkey a 0\ntype\nkey x\nwait 12\nkey y\n");
    // One look gets through the clock line, the zero wait and both lines without keys, and stops
    // at x; had one of them cost a look, this would return 0.
    EXPECT_NE(bioskey(1), 0);
    EXPECT_EQ(biostime(0, 0), 1573030);
    EXPECT_EQ(getch(), 'x');
    EXPECT_EQ(getch(), 'y');
    // 1573030 + 12 = 1573042, and a day has 1573040 ticks, so 2 are left.
    EXPECT_EQ(biostime(0, 0), 2);  // back to 0 at midnight
}

TEST(ScriptStepping, AKeyLineQueuesAllItsKeystrokesAtOnce) {
    fixtures::use_script("key a 20\n");
    // One look runs the whole line: 20 keystrokes are offered and 15 fit, so 5 are lost.
    bioskey(1);
    EXPECT_EQ(keyboard::count(), 15);  // the rest is dropped, as the BIOS did
}

TEST(ScriptStepping, RunningOutWhileLookingEndsWithStatusThree) {
    // In this style the child starts the test binary afresh for this test, so it does not inherit
    // a backend installed by an earlier one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fixtures::use_script("key a\n");
            getch();
            bioskey(1);
        },
        ::testing::ExitedWithCode(3), "script ended");
}

}  // namespace
