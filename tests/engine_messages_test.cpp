// The message loop: what getMessage takes from the timer and the keyboard, what
// dispatchMessage does with it, and the fall timer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/playfield.h"
#include "engine/rows.h"
#include "engine/spawn.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"
#include "support/well.h"

namespace {

using fixtures::place;

// A script whose keyboard looks set the clock to each tick in turn (the key is thrown away).
std::string clockSteps(const std::vector<int>& ticks) {
    // For {5, 14} the script is "clock 5", "raw 0 0", "clock 14", "raw 0 0": each clock line is
    // followed by a key that marks where that step ends.
    std::string text;
    for (int t : ticks) text += "clock " + std::to_string(t) + "\nraw 0 0\n";
    return text;
}

// Looking with bioskey(1) runs the script up to its next key and so sets the clock; bioskey(0)
// then takes that key, so that the next call reaches the next tick and no test sees it as input.
void nextClock() {
    ASSERT_NE(bioskey(1), 0);
    bioskey(0);
}

// A headless run whose clock stands still at 0, with the timer just past a step, so that no
// fall step is due and keys can be pushed straight into the buffer.
void quietTimer() {
    // The result of timeCome() is dropped on purpose: the call uses up a step that may still be
    // due from an earlier test, and with the clock standing still no other follows.
    fixtures::use_script("");
    timeCome();
}

// Both the well and oldarea are cleared so that they agree. TIMEINT is global and the speed keys
// change it, so it is set here again. The score and the piece's rectangles are not touched.
void resetGame() {
    std::memset(area, 0, sizeof area);
    std::memset(oldarea, 0, sizeof oldarea);
    MESSAGE = MSG_NONE;
    TIMEINT = 10;
}

// The timer keeps the reading of its last step between calls and between tests, so the first
// reading only brings it to a known place.
TEST(Timer, StepsEveryIntervalAndAtOnceAfterMidnight) {
    TIMEINT = 10;
    fixtures::use_script(clockSteps({1000, 2000, 2009, 2010, 2015, 2020, 5, 14, 15, 1573039, 3}));
    nextClock();
    timeCome();  // whatever came before, the timer is now near 1000
    struct Step {
        int tick, due;
    };
    // With an interval of 10, the step at 2000 makes 2009 too early and 2010 due. A reading below
    // the last one, such as 5 after 2020, is due at once; from there 14 is 9 ticks on and 15 is
    // 10.
    const Step steps[] = {
        {2000, 1},    {2009, 0}, {2010, 1},
        {2015, 0},    {2020, 1}, {5, 1},  // the count went back to 0 at midnight: due at once
        {14, 0},      {15, 1},            // and counted on from that reading
        {1573039, 1}, {3, 1},
    };
    // The clock must move before each question, since timeCome() judges by the current reading.
    for (const Step& s : steps) {
        nextClock();
        EXPECT_EQ(timeCome(), s.due) << "tick " << s.tick;
    }
}

// TIMEINT is looked at on each call, so a change counts at once, measured from the last step.
// After the step at 501, an interval of 12 refuses 502, and that refusal does not restart the
// count: 514 is 13 ticks on and due.
TEST(Timer, IntervalFollowsTimeint) {
    fixtures::use_script(clockSteps({100, 500, 501, 502, 514}));
    TIMEINT = 1;
    nextClock();
    timeCome();
    nextClock();
    EXPECT_EQ(timeCome(), 1);
    nextClock();
    EXPECT_EQ(timeCome(), 1);
    TIMEINT = 12;
    nextClock();
    EXPECT_EQ(timeCome(), 0);
    nextClock();
    EXPECT_EQ(timeCome(), 1);  // 514 - 501
    // The variable outlives the test, and others count on 10.
    TIMEINT = 10;
}

// The scan code decides, not the character: ']' and '}' both give 27.
TEST(GetMessage, KeysGiveTheirScanCode) {
    struct Case {
        const char* name;
        std::uint16_t word;
        int expected;
    };
    // Scan codes from 128 up come out negative, as a signed byte: 0xC8 is 200, and 200 - 256 =
    // -56.
    const Case cases[] = {
        {"left", keyboard::word(75, 0), 75},
        {"escape", keyboard::word(1, 27), 1},
        {"faster", keyboard::word(27, ']'), 27},
        {"faster_shifted", keyboard::word(27, '}'), 27},
        {"slower", keyboard::word(53, '/'), 53},
        {"slower_shifted", keyboard::word(53, '?'), 53},
        {"letter", keyboard::word(30, 'a'), 30},
        {"capital", keyboard::word(30, 'A'), 30},
        {"space", keyboard::word(57, ' '), 57},
        {"key_3", keyboard::word(4, '3'), 4},
        {"key_8", keyboard::word(9, '8'), 9},
        // The keys 4 to 7 have the numbers of internal messages: they are no keys of a game.
        {"key_4", keyboard::word(5, '4'), MSG_NONE},
        {"key_5", keyboard::word(6, '5'), MSG_NONE},
        {"key_6", keyboard::word(7, '6'), MSG_NONE},
        {"key_7", keyboard::word(8, '7'), MSG_NONE},
        {"high_scan", keyboard::word(0xC8, 0), -56},
        {"top_scan", keyboard::word(0xFF, 0xFF), -1},
    };
    // A due step would be taken before the key, so the timer is made quiet again for each case.
    for (const Case& k : cases) {
        quietTimer();
        MESSAGE = MSG_NONE;
        keyboard::push(k.word);
        getMessage();
        EXPECT_EQ(MESSAGE, k.expected) << k.name;
        // A key that gives no message is still taken out of the buffer; otherwise it would block
        // the keys behind it.
        EXPECT_FALSE(keyboard::waiting()) << k.name;
    }
}

// Three sources compete here: a message already waiting, a due step and a key. They are served in
// that order, one for each call.
TEST(GetMessage, PendingMessageIsNeverOverwritten) {
    TIMEINT = 10;
    fixtures::use_script(clockSteps({3000, 4000}));
    nextClock();
    timeCome();
    nextClock();  // a step is due now
    keyboard::push(keyboard::word(75, 0));
    MESSAGE = MSG_LANDED;
    getMessage();
    EXPECT_EQ(MESSAGE, MSG_LANDED);
    EXPECT_TRUE(keyboard::waiting());
    // Emptied, the due step comes first and the key stays for a later pass.
    MESSAGE = MSG_NONE;
    // The step is still due because the call before, finding a message, did not use it up.
    getMessage();
    EXPECT_EQ(MESSAGE, MSG_TICK);
    EXPECT_TRUE(keyboard::waiting());
    MESSAGE = MSG_NONE;
    // The clock has not moved since the tick, so no step is due and the key gets its turn.
    getMessage();
    EXPECT_EQ(MESSAGE, 75);
}

// Each test starts with no step due, an empty well and no message, so what dispatchMessage() does
// comes from the message the test sets.
class Dispatch : public ::testing::Test {
  protected:
    void SetUp() override {
        quietTimer();
        resetGame();
    }
};

TEST_F(Dispatch, KeysMoveTurnAndDropThePiece) {
    struct Case {
        int scan;
        int x, y, w, h;
        int message;
    };
    // The piece is shape 1 at (3, 10), with extents 2 and 1, that is three columns by two rows.
    // Left and right change x by one, both turning keys swap the extents, and the drop goes to row
    // 0 and lands in the same call.
    const Case cases[] = {
        {75, 2, 10, 2, 1, MSG_REDRAW}, {77, 4, 10, 2, 1, MSG_REDRAW}, {72, 3, 10, 1, 2, MSG_REDRAW},
        {57, 3, 10, 1, 2, MSG_REDRAW}, {80, 3, 0, 2, 1, MSG_LANDED},
    };
    for (const Case& k : cases) {
        resetGame();
        place(1, 2, 3, 10);
        MESSAGE = k.scan;
        dispatchMessage();
        EXPECT_EQ(MESSAGE, k.message) << k.scan;
        EXPECT_EQ(curX, k.x) << k.scan;
        EXPECT_EQ(curY, k.y) << k.scan;
        EXPECT_EQ(curW, k.w) << k.scan;
        EXPECT_EQ(curH, k.h) << k.scan;
    }
}

TEST_F(Dispatch, OtherKeysAndKeys4To7ChangeNothing) {
    for (int key : {'a', 'A', '4', '5', '6', '7', '\t'}) {
        resetGame();
        place(3, 5, 5, 28);
        int before[31][9];
        // The copy takes its size from `area`, so `before` must be at least as large as the well.
        std::memcpy(before, area, sizeof area);
        // The digits have consecutive scan codes: '4' gives 5 and '7' gives 8.
        const std::uint8_t scan = key == 'a' || key == 'A' ? 30
                                  : key == '\t'            ? 15
                                                           : std::uint8_t(key - '4' + 5);
        keyboard::push(keyboard::word(scan, key));
        getMessage();
        dispatchMessage();
        EXPECT_EQ(MESSAGE, MSG_NONE) << key;
        EXPECT_EQ(std::memcmp(before, area, sizeof area), 0) << key;
        EXPECT_EQ(active, 1) << key;
        EXPECT_EQ(curY, 28) << key;
        EXPECT_EQ(gameOver(), 0) << key;
        EXPECT_EQ(TIMEINT, 10) << key;
    }
}

// The console text at the top-left corner as `text` would put it there.
std::vector<int> consoleCorner(const char* text) {
    // Returns the 200 by 40 pixels of the corner row by row, the order the speed key test reads
    // them in. The bar is painted first so that no earlier text shows through; with null only that
    // background is left.
    std::vector<int> pixels;
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 200, 40);
    if (text) {
        gotoxy(1, 1);
        console::printf("%s", text);
    }
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) pixels.push_back(getpixel(x, y));
    }
    return pixels;
}

TEST_F(Dispatch, SpeedKeysStayWithinOneAndTwelveAndShowTheValue) {
    struct Case {
        int scan, before, after;
        const char* shown;
    };
    const Case cases[] = {
        {27, 10, 9, "TIMEINT=9 "},   {27, 2, 1, "TIMEINT=1 "},    {27, 1, 1, "TIMEINT=1 "},
        {53, 10, 11, "TIMEINT=11 "}, {53, 11, 12, "TIMEINT=12 "}, {53, 12, 12, "TIMEINT=12 "},
    };
    for (const Case& k : cases) {
        // The expected picture is drawn first and then wiped, so the text found after the dispatch
        // can only come from the dispatch.
        const std::vector<int> expected = consoleCorner(k.shown);
        consoleCorner(nullptr);
        TIMEINT = k.before;
        MESSAGE = k.scan;
        dispatchMessage();
        EXPECT_EQ(TIMEINT, k.after) << k.scan << " from " << k.before;
        EXPECT_EQ(MESSAGE, MSG_NONE);
        std::vector<int> seen;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 200; ++x) seen.push_back(getpixel(x, y));
        }
        EXPECT_EQ(seen, expected) << k.shown;
    }
    TIMEINT = 10;
}

TEST_F(Dispatch, LandingRowsNextPassNextPieceThePassAfter) {
    // Row 0 full but for column 8, where an upright bar comes down.
    for (int c = 0; c < 8; ++c) area[0][c] = oldarea[0][c] = 3;
    // The bar is built by hand in column 0 of `box`, as the shapes in BOX have it lying flat.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) box[r][c] = c == 0 ? 6 : 0;
    }
    fixtures::place_box(8, 1);
    for (int r = 0; r < 4; ++r) {
        // Vbox holds the piece to come, a square of colour 4, told apart from the bar's 6 and the
        // row's 3.
        for (int c = 0; c < 4; ++c) Vbox[r][c] = BOX[6][r][c] ? 4 : 0;
    }

    MESSAGE = MSG_TICK;
    dispatchMessage();  // the step down
    EXPECT_EQ(MESSAGE, MSG_REDRAW);
    dispatchMessage();
    EXPECT_EQ(MESSAGE, MSG_NONE);
    MESSAGE = MSG_TICK;
    dispatchMessage();  // refused: landed
    EXPECT_EQ(MESSAGE, MSG_LANDED);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(gameOver(), 0);
    // Row 0 is full now, but the score stays 0: landing only leaves a message, and the rows are
    // counted in the next pass.
    EXPECT_EQ(area[0][8], 6);
    EXPECT_EQ(punkte, 0);

    dispatchMessage();  // rows
    EXPECT_EQ(MESSAGE, MSG_NEWBOX);
    EXPECT_EQ(punkte, 100);
    EXPECT_EQ(area[0][0], 0);
    // The full row is gone and the bar's other three squares have moved down one, so column 8
    // still holds 6 while column 0 is empty.
    EXPECT_EQ(area[0][8], 6);
    EXPECT_EQ(area[28][5], 0);  // no piece yet

    dispatchMessage();  // the next piece
    EXPECT_EQ(MESSAGE, MSG_NONE);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(area[28][5], 4);
    EXPECT_EQ(area[29][6], 4);
    EXPECT_EQ(curX, 5);
    EXPECT_EQ(curY, 28);
    // resetGame() leaves the score alone, so it is cleared here for the tests that expect 0.
    punkte = 0;
}

TEST_F(Dispatch, LandingAtTheTopEndsTheGameBeforeItsRowsCount) {
    // Row 27 is full, so the new piece cannot fall, and row 28 lacks just columns 5 and 6, which
    // the square fills.
    for (int r = 0; r < 27; ++r) area[r][5] = area[r][6] = 7;
    for (int c = 0; c < 9; ++c) area[27][c] = 7;
    area[28][0] = area[28][1] = area[28][2] = area[28][3] = area[28][4] = area[28][8] = 2;
    area[28][7] = 2;
    std::memcpy(oldarea, area, sizeof area);
    // Shape 6 drops on the pile: rows 28 and 29, completing row 28.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) Vbox[r][c] = BOX[6][r][c] ? 1 : 0;
    }
    MESSAGE = MSG_NEWBOX;
    dispatchMessage();
    ASSERT_EQ(curY, 28);
    keyboard::push(keyboard::word(80, 0));
    getMessage();
    dispatchMessage();
    EXPECT_EQ(MESSAGE, MSG_LANDED);
    // The game is over as soon as the piece has landed, while MSG_LANDED still waits; the full
    // rows have not scored.
    EXPECT_EQ(gameOver(), 1);
    EXPECT_EQ(punkte, 0);
}

TEST_F(Dispatch, DropLandsInOnePass) {
    place(0, 2, 5, 29);
    MESSAGE = 80;
    dispatchMessage();
    EXPECT_EQ(MESSAGE, MSG_LANDED);
    EXPECT_EQ(curY, 0);
    // The piece fell 29 rows in one call, and oldarea already matches the well without a further
    // redraw message.
    EXPECT_EQ(std::memcmp(area, oldarea, sizeof area), 0);
}

TEST_F(Dispatch, InternalMessagesKeepTheirMeaning) {
    place(6, 3, 2, 5);
    MESSAGE = MSG_TICK;
    dispatchMessage();
    EXPECT_EQ(curY, 4);
    EXPECT_EQ(MESSAGE, MSG_REDRAW);
    // The step has moved the square to rows 4 and 5 of the well; this second pass brings oldarea
    // in line and clears the message.
    dispatchMessage();
    EXPECT_EQ(oldarea[4][2], 3);
    EXPECT_EQ(oldarea[6][2], 0);
    EXPECT_EQ(MESSAGE, MSG_NONE);
}

TEST_F(Dispatch, EscapeEndsTheProgram) {
    MESSAGE = 1;
    // The statement runs in a child process, so its exit does not end the test run.
    EXPECT_EXIT(dispatchMessage(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
