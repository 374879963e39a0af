// The shapes, the extent of a piece, the fit test and writing a piece in and out of the well.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/playfield.h"

namespace {

void clearAll() {
    std::memset(area, 0, sizeof area);
    std::memset(oldarea, 0, sizeof oldarea);
    std::memset(box, 0, sizeof box);
}

void loadShape(int shape, int colour) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) box[r][c] = BOX[shape][r][c] ? colour : 0;
    }
}

// The new rectangle set to the piece at (x, y) with the extent of `box`.
void propose(int x, int y) {
    newX = x;
    newY = y;
    newW = getW();
    newH = getH();
}

TEST(Shapes, ExtentsOfEveryShape) {
    struct Case {
        int shape, w, h;
    };
    const Case cases[] = {{0, 3, 0}, {1, 2, 1}, {2, 2, 1}, {3, 2, 1},
                          {4, 2, 1}, {5, 2, 1}, {6, 1, 1}};
    for (const Case& k : cases) {
        loadShape(k.shape, 1);
        EXPECT_EQ(getW(), k.w) << "shape " << k.shape;
        EXPECT_EQ(getH(), k.h) << "shape " << k.shape;
    }
    // Shape 0 stood upright.
    std::memset(box, 0, sizeof box);
    for (int r = 0; r < 4; ++r) box[r][0] = 3;
    EXPECT_EQ(getW(), 0);
    EXPECT_EQ(getH(), 3);
}

TEST(Shapes, RowsAsSeen) {
    // Upper row first, as the pieces look in the well.
    const char* seen[7][2] = {{"....", "XXXX"}, {"X...", "XXX."}, {"..X.", "XXX."},
                              {".X..", "XXX."}, {".XX.", "XX.."}, {"XX..", ".XX."},
                              {"XX..", "XX.."}};
    for (int s = 0; s < 7; ++s) {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                const bool expected = r < 2 && seen[s][1 - r][c] == 'X';
                EXPECT_EQ(BOX[s][r][c] != 0, expected) << s << " " << r << " " << c;
            }
        }
    }
}

TEST(Collision, WallsAndFloor) {
    struct Case {
        int shape, x, y, expected;
    };
    // Shape 0 is 4 wide, shape 6 2 wide: the right edge is newX + newW.
    const Case cases[] = {
        {6, -1, 5, 1}, {6, 0, 5, 0},   // left wall
        {6, 8, 5, 1},  {6, 7, 5, 0},   // right wall
        {0, 6, 5, 1},  {0, 5, 5, 0},   //
        {6, 3, -1, 1}, {6, 3, 0, 0},   // floor
        {0, 0, 29, 0}, {6, 2, 28, 0},  // top row 29 accepted
    };
    for (const Case& k : cases) {
        clearAll();
        loadShape(k.shape, 2);
        propose(k.x, k.y);
        EXPECT_EQ(collision(box), k.expected) << k.shape << " at " << k.x << "," << k.y;
    }
}

TEST(Collision, OutsideIsRefusedBeforeAnyCellIsRead) {
    // A rectangle reaching far out of the well would read outside `area` if the walls were
    // tested after the cells.
    clearAll();
    loadShape(0, 1);
    for (int x : {-4, 9}) {
        propose(x, 0);
        EXPECT_EQ(collision(box), 1);
    }
    propose(0, -1);
    EXPECT_EQ(collision(box), 1);
}

TEST(Collision, LandedSquaresUnderPieceSquaresOnly) {
    clearAll();
    loadShape(5, 4);  // XX. / .XX with [0][0] empty
    propose(2, 0);
    area[0][2] = 7;  // in the empty corner
    area[1][4] = 7;  // right of the upper row, also empty in the shape
    EXPECT_EQ(collision(box), 0);
    area[0][3] = 7;  // under a square
    EXPECT_EQ(collision(box), 1);
}

TEST(PutAndClear, KeepLandedSquareInEmptyCorner) {
    clearAll();
    loadShape(5, 4);
    area[0][2] = 7;
    curX = newX = 2;
    curY = newY = 0;
    curW = newW = 2;
    curH = newH = 1;
    putNewBox();
    const int expectedIn[2][9] = {{0, 0, 7, 4, 4, 0, 0, 0, 0}, {0, 0, 4, 4, 0, 0, 0, 0, 0}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 9; ++c) EXPECT_EQ(area[r][c], expectedIn[r][c]) << r << "," << c;
    }
    clearOldBox();
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 9; ++c) EXPECT_EQ(area[r][c], r == 0 && c == 2 ? 7 : 0);
    }
}

TEST(PutAndClear, UseTheirOwnRectangle) {
    // putNewBox writes at the new rectangle, clearOldBox erases at the cur rectangle.
    clearAll();
    loadShape(6, 3);
    curX = 0;
    curY = 0;
    curW = curH = newW = newH = 1;
    newX = 4;
    newY = 10;
    putNewBox();
    EXPECT_EQ(area[10][4], 3);
    EXPECT_EQ(area[11][5], 3);
    area[0][0] = area[1][1] = 3;
    clearOldBox();
    EXPECT_EQ(area[0][0], 0);
    EXPECT_EQ(area[1][1], 0);
    EXPECT_EQ(area[10][4], 3);
}

}  // namespace
