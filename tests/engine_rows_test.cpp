// Full rows: removal row by row, points, level, cues and the value texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/messages.h"
#include "engine/playfield.h"
#include "engine/rows.h"
#include "platform/backend.h"
#include "platform/bios_clock.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "support/fixtures.h"
#include "support/well.h"

namespace {

// Records the speaker; a game step never waits for a key.
class SpeakerLog final : public Backend {
  public:
    std::vector<std::string>* log;
    explicit SpeakerLog(std::vector<std::string>* out) : log(out) {}
    void present(Frame& frame) override { frame.clear_damage(); }
    void wait_for_keys(bool) override { std::abort(); }
    void delay(unsigned ms) override {
        log->push_back("delay " + std::to_string(ms));
        now_ += ms;
    }
    std::int32_t bios_ticks() override { return bios_clock::tick_of_day(now_); }
    void tone(unsigned hz) override { log->push_back("tone " + std::to_string(hz)); }
    std::uint32_t time_seed() override { return 0; }

  private:
    std::int64_t now_ = 0;
};

const std::vector<std::string> kRowCue = {"tone 150", "delay 100", "tone 0"};
const std::vector<std::string> kLevelCue = {"tone 400", "delay 150", "tone 0",
                                            "tone 500", "delay 150", "tone 0",
                                            "tone 450", "delay 150", "tone 0"};

std::vector<std::string> cues(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class Rows : public ::testing::Test {
  protected:
    std::vector<std::string> speaker;

    void SetUp() override {
        speaker.clear();
        fixtures::use_backend(std::make_unique<SpeakerLog>(&speaker));
        setfillstyle(SOLID_FILL, BLUE);
        bar(0, 0, 639, 479);
        std::memset(area, 0, sizeof area);
        std::memset(oldarea, 0, sizeof oldarea);
        punkte = 0;
        level = 0;
        MESSAGE = MSG_LANDED;
    }

    // Later tests find the usual headless backend, not this log.
    void TearDown() override { fixtures::use_script(""); }

    // Rows from the top of `picture` down to row 0, '.' empty, else a colour digit; the
    // landed piece covered rows `y` to `y + h`.
    static void well(const std::vector<std::string>& picture, int y, int h) {
        fixtures::set_well(picture);
        newY = y;
        newH = h;
    }
    static std::vector<std::string> rows(int top) { return fixtures::well_rows(top); }
};

TEST_F(Rows, NoFullRowChangesOnlyTheMessage) {
    well({"1........", "22222222."}, 0, 1);
    const auto before = rows(2);
    punkte = 300;
    lineFull();
    EXPECT_EQ(MESSAGE, MSG_NEWBOX);
    EXPECT_EQ(rows(2), before);
    EXPECT_EQ(punkte, 300);
    EXPECT_TRUE(speaker.empty());
    for (int x = 380; x < 640; x += 3) {
        for (int y = 150; y < 230; ++y) ASSERT_EQ(getpixel(x, y), BLUE) << x << "," << y;
    }
}

TEST_F(Rows, RemovalCases) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        int y, h;
        std::vector<std::string> after;
        int points;
    };
    const Case cases[] = {
        {"two_adjacent",
         {"..3......", "123456712", "765432176"},
         0,
         1,
         {".........", ".........", "..3......"},
         200},
        {"kept_row_between",
         {"....4....", "111111111", "1111.1111", "222222222", "3.3.3.3.3"},
         1,
         3,
         {".........", ".........", "....4....", "1111.1111", "3.3.3.3.3"},
         200},
        {"four_rows",
         {"5........", "111111111", "222222222", "333333333", "444444444"},
         0,
         3,
         {".........", ".........", ".........", ".........", "5........"},
         400},
        {"row_zero_moves_all_down",
         {"7.......7", "6......6.", "555555555"},
         0,
         0,
         {".........", "7.......7", "6......6."},
         100},
        {"row_moved_into_place_from_above_not_tested",
         {"222222222", "111111111"},
         0,
         0,  // the upper row was never covered by the piece
         {".........", "222222222"},
         100},
        {"only_covered_rows_tested",
         {"1.1......", "999999999", "888888888"},
         1,
         1,  // row 0 is full but not covered
         {".........", "1.1......", "888888888"},
         100},
    };
    for (const Case& k : cases) {
        SetUp();
        well(k.before, k.y, k.h);
        lineFull();
        EXPECT_EQ(rows(int(k.after.size()) - 1), k.after) << k.name;
        EXPECT_EQ(punkte, k.points) << k.name;
        EXPECT_EQ(level, 0) << k.name;
        EXPECT_EQ(MESSAGE, MSG_NEWBOX) << k.name;
        std::vector<std::string> expected;
        for (int i = 0; i < k.points / 100; ++i)
            expected.insert(expected.end(), kRowCue.begin(), kRowCue.end());
        EXPECT_EQ(speaker, expected) << k.name;
        // The repaint went up to the top: screen shadow and well agree everywhere.
        EXPECT_EQ(std::memcmp(area, oldarea, sizeof area), 0) << k.name;
    }
}

TEST_F(Rows, RowTwentyNineIsNeverTested) {
    std::memset(area[29], 0, sizeof area[29]);
    for (int c = 0; c < 9; ++c) area[29][c] = 2;
    newY = 29;
    newH = 0;
    lineFull();
    EXPECT_EQ(punkte, 0);
    EXPECT_EQ(area[29][0], 2);
    EXPECT_EQ(MESSAGE, MSG_NEWBOX);
}

TEST_F(Rows, ActRectangleRunsFromTheRemovedRowToTheTop) {
    well({"111111111", "2........", "........."}, 2, 0);
    area[25][3] = 6;  // changed without a redraw: the repaint must reach it
    lineFull();
    EXPECT_EQ(actX, 0);
    EXPECT_EQ(actY, 2);
    EXPECT_EQ(actW, 8);
    EXPECT_EQ(actH, 27);
    EXPECT_EQ(oldarea[24][3], 6);
}

TEST_F(Rows, NewLevelAt1000PointsAfterTheRowCue) {
    well({"111111111", "222222222"}, 0, 1);
    punkte = 800;
    lineFull();
    EXPECT_EQ(punkte, 1000);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(speaker, cues({kRowCue, kRowCue, kLevelCue}));

    // A second landing from 900: row cue, level cue, then the next row's cue.
    SetUp();
    punkte = 900;
    level = 0;
    well({"111111111", "222222222"}, 0, 1);
    lineFull();
    EXPECT_EQ(punkte, 1100);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(speaker, cues({kRowCue, kLevelCue, kRowCue}));
}

// The value texts as they should stand after a removed row: cleared places, yellow strokes.
std::vector<int> valuePixels() {
    std::vector<int> out;
    for (int y = 140; y < 260; ++y) {
        for (int x = 300; x < 640; ++x) out.push_back(getpixel(x, y));
    }
    return out;
}

std::vector<int> reference(const char* levelText, const char* scoreText) {
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 639, 479);
    setcolor(YELLOW);
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 3);
    outtextxy(380, 150, levelText);
    outtextxy(380, 180, scoreText);
    return valuePixels();
}

TEST_F(Rows, ValuesAreWrittenOnACleanedPlace) {
    const std::vector<int> expected = reference("3", "3100");
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 639, 479);
    // The strokes of earlier values, wider than the new ones.
    setcolor(YELLOW);
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 3);
    const int lineHeight = textheight("0");
    setfillstyle(SOLID_FILL, LIGHTMAGENTA);
    bar(380, 150, 639, 150 + lineHeight - 1);
    bar(380, 180, 639, 180 + lineHeight - 1);
    // The labels' side of the line stays as it is.
    putpixel(379, 155, LIGHTMAGENTA);
    putpixel(379, 185, LIGHTMAGENTA);
    // Below the score's line is not its place.
    putpixel(500, 180 + lineHeight, LIGHTMAGENTA);

    well({"111111111"}, 0, 0);
    punkte = 3000;
    level = 3;
    lineFull();
    std::vector<int> seen = valuePixels();
    EXPECT_EQ(getpixel(379, 155), LIGHTMAGENTA);
    EXPECT_EQ(getpixel(379, 185), LIGHTMAGENTA);
    EXPECT_EQ(getpixel(500, 180 + lineHeight), LIGHTMAGENTA);
    // Apart from those three marks the place looks as if only the new values were ever drawn.
    putpixel(379, 155, BLUE);
    putpixel(379, 185, BLUE);
    putpixel(500, 180 + lineHeight, BLUE);
    seen = valuePixels();
    EXPECT_EQ(seen, expected);
}

TEST_F(Rows, LongLevelIsShownWhole) {
    const std::vector<int> expected = reference("100000", "100000000");
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 639, 479);
    well({"111111111"}, 0, 0);
    punkte = 99999900;
    level = 99999;
    lineFull();
    EXPECT_EQ(level, 100000);
    EXPECT_EQ(punkte, 100000000);
    EXPECT_EQ(valuePixels(), expected);
}

}  // namespace
