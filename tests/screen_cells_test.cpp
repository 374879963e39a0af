// The playing screen after set-up, the well cells and the preview.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/messages.h"
#include "engine/playfield.h"
#include "engine/rows.h"
#include "platform/graphics.h"
#include "screen/cells.h"
#include "screen/game_screen.h"
#include "support/fixtures.h"
#include "support/well.h"

namespace {

class Cells : public ::testing::Test {
  protected:
    void SetUp() override {
        fixtures::use_script("");
        std::memset(area, 0, sizeof area);
        std::memset(oldarea, 0, sizeof oldarea);
        paint(LIGHTMAGENTA);
    }
    static void paint(int colour) {
        setfillstyle(SOLID_FILL, colour);
        bar(0, 0, 639, 479);
    }
    static void actWholeWell() { fixtures::set_act(0, 0, 8, 29); }
    // Pixels that are not `colour`.
    static int otherThan(int colour) {
        int n = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) n += getpixel(x, y) != colour;
        }
        return n;
    }
};

TEST_F(Cells, UnchangedRectanglePaintsNothing) {
    actWholeWell();
    MESSAGE = MSG_REDRAW;
    draw();
    EXPECT_EQ(MESSAGE, MSG_NONE);
    EXPECT_EQ(otherThan(LIGHTMAGENTA), 0);
}

TEST_F(Cells, ChangedCellsArePaintedOnceInsideTheirGridLines) {
    struct Case {
        int row, col, left, top;
    };
    const Case cases[] = {
        {0, 0, 57, 450}, {0, 8, 177, 450}, {29, 0, 57, 15}, {29, 8, 177, 15}, {12, 4, 117, 270}};
    for (const Case& k : cases) {
        SetUp();
        area[k.row][k.col] = RED;
        actWholeWell();
        draw();
        EXPECT_EQ(oldarea[k.row][k.col], RED);
        EXPECT_EQ(otherThan(LIGHTMAGENTA), 14 * 14) << k.row << "," << k.col;
        for (int y = k.top; y < k.top + 14; ++y) {
            for (int x = k.left; x < k.left + 14; ++x) ASSERT_EQ(getpixel(x, y), RED);
        }
        // A second draw over the same rectangle paints nothing.
        paint(LIGHTMAGENTA);
        draw();
        EXPECT_EQ(otherThan(LIGHTMAGENTA), 0);
    }
}

TEST_F(Cells, EmptiedCellTurnsBlack) {
    oldarea[3][2] = GREEN;
    fixtures::set_act(2, 3, 0, 0);
    draw();
    EXPECT_EQ(getpixel(87, 405), BLACK);
    EXPECT_EQ(getpixel(86, 405), LIGHTMAGENTA);  // the grid line's place
    EXPECT_EQ(oldarea[3][2], 0);
}

TEST_F(Cells, OnlyCellsOfTheActRectangleAndOfTheWellAreVisited) {
    area[5][8] = CYAN;
    area[5][4] = CYAN;              // outside the rectangle: stays unpainted
    fixtures::set_act(5, 5, 6, 3);  // columns 5 to 11, as a turn at the right wall names them
    draw();
    EXPECT_EQ(oldarea[5][8], CYAN);
    EXPECT_EQ(oldarea[5][4], 0);
    EXPECT_EQ(otherThan(LIGHTMAGENTA), 14 * 14);
    actW = -1;  // covers nothing
    area[5][5] = CYAN;
    draw();
    EXPECT_EQ(oldarea[5][5], 0);
}

TEST_F(Cells, PreviewShowsExactlyTheNextPieceUpsideDown) {
    // Shape 3 in the well points up; its matrix row 0 is the preview's top row.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) Vbox[r][c] = BOX[0][r][c] ? GREEN : 0;
    }
    drawVbox();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) Vbox[r][c] = BOX[3][r][c] ? RED : 0;
    }
    drawVbox();
    const char* expected[4] = {"RRR.", ".R..", "....", "...."};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const int want = expected[j][i] == 'R' ? RED : BLACK;
            for (int y = 302 + 19 * j; y <= 320 + 19 * j; ++y) {
                for (int x = 302 + 19 * i; x <= 320 + 19 * i; ++x) {
                    ASSERT_EQ(getpixel(x, y), want) << j << "," << i << " at " << x << "," << y;
                }
            }
        }
    }
    // The grid shows only in the strips outside the cells; the frame is not touched.
    EXPECT_EQ(getpixel(301, 301), BLACK);
    EXPECT_EQ(getpixel(321, 380), DARKGRAY);
    EXPECT_EQ(getpixel(380, 343), DARKGRAY);
    EXPECT_EQ(getpixel(330, 301), BLACK);
    EXPECT_EQ(getpixel(385, 385), BLACK);
    EXPECT_EQ(getpixel(300, 300), LIGHTMAGENTA);
    EXPECT_EQ(getpixel(386, 340), LIGHTMAGENTA);
    EXPECT_EQ(getpixel(340, 386), LIGHTMAGENTA);
}

TEST_F(Cells, SetUpPaintsThePlayingScreenAndResetsTheGame) {
    for (int r = 0; r < 30; ++r) area[r][r % 9] = oldarea[r][r % 9] = 5;
    punkte = 4200;
    level = 4;
    TIMEINT = 3;
    MESSAGE = MSG_NONE;
    init();
    EXPECT_EQ(MESSAGE, MSG_NEWBOX);
    EXPECT_EQ(punkte, 0);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(TIMEINT, 3);  // the speed carries over
    for (int r = 0; r < 31; ++r) {
        for (int c = 0; c < 9; ++c) {
            EXPECT_EQ(area[r][c], 0);
            EXPECT_EQ(oldarea[r][c], 0);
        }
    }
    EXPECT_EQ(actX, 0);
    EXPECT_EQ(actY, 0);
    EXPECT_EQ(actW, 8);
    EXPECT_EQ(actH, 29);
    EXPECT_NE(Vbox[0][1], 0);  // the first piece is made
    TIMEINT = 10;

    struct Pixel {
        int x, y, colour;
    };
    const Pixel pixels[] = {
        {0, 0, BLUE},
        {639, 479, BLUE},
        {54, 200, BLUE},
        {193, 200, BLUE},
        // frame one pixel outside the well
        {55, 13, WHITE},
        {192, 13, WHITE},
        {55, 465, WHITE},
        {192, 465, WHITE},
        {120, 13, WHITE},
        // grid: next to the frame at the left and bottom, a black strip at the right and top
        {56, 200, DARKGRAY},
        {176, 200, DARKGRAY},
        {191, 200, BLACK},
        {100, 464, DARKGRAY},
        {100, 29, DARKGRAY},
        {100, 14, BLACK},
        {56, 14, DARKGRAY},
        // empty cells
        {63, 456, BLACK},
        {183, 21, BLACK},
        // preview: frame and grid only
        {300, 300, WHITE},
        {386, 386, WHITE},
        {300, 386, WHITE},
        {386, 300, WHITE},
        {321, 310, DARKGRAY},
        {310, 343, DARKGRAY},
        {365, 385, DARKGRAY},
        {310, 310, BLACK},
        {350, 350, BLACK},
        {385, 301, BLACK},
        {387, 340, BLUE},
    };
    for (const Pixel& p : pixels) {
        EXPECT_EQ(getpixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    // No level or score value yet.
    for (int y = 150; y < 240; ++y) {
        for (int x = 380; x < 640; ++x) ASSERT_EQ(getpixel(x, y), BLUE) << x << "," << y;
    }
}

}  // namespace
