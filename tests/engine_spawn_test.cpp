// The next piece, where pieces enter the well, and when a game is over.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/messages.h"
#include "engine/playfield.h"
#include "engine/spawn.h"
#include "platform/generator.h"
#include "screen/cells.h"
#include "support/fixtures.h"

namespace {

class Spawn : public ::testing::Test {
  protected:
    void SetUp() override { fixtures::empty_well(); }
};

void setNext(int shape, int colour) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) Vbox[r][c] = BOX[shape][r][c] ? colour : 0;
    }
}

TEST_F(Spawn, NextPieceTakesShapeThenColour) {
    for (std::uint32_t seed : {0u, 1u, 12345u}) {
        generator::srand(seed);
        const int shape = random(7);
        const int colour = random(7) + 1;
        generator::srand(seed);
        std::memset(Vbox, 0x55, sizeof Vbox);  // every cell is written
        genBox();
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(Vbox[r][c], BOX[shape][r][c] ? colour : 0) << seed << " " << r << c;
            }
        }
    }
}

TEST_F(Spawn, EveryShapeAndColourComes) {
    // 7 x 7 combinations, each drawn independently; repeats of shape or colour happen too.
    generator::srand(99);
    bool seen[7][8] = {};
    int repeats = 0;
    int lastShape = -1;
    for (int n = 0; n < 2000; ++n) {
        genBox();
        int shape = -1;
        for (int s = 0; s < 7 && shape < 0; ++s) {
            bool same = true;
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c)
                    same = same && ((Vbox[r][c] != 0) == (BOX[s][r][c] != 0));
            }
            if (same) shape = s;
        }
        ASSERT_GE(shape, 0);
        const int colour = Vbox[0][1];  // every shape has a square in row 0, column 1
        ASSERT_GE(colour, 1);
        ASSERT_LE(colour, 7);
        seen[shape][colour] = true;
        if (shape == lastShape) ++repeats;
        lastShape = shape;
    }
    for (int s = 0; s < 7; ++s) {
        for (int c = 1; c <= 7; ++c) EXPECT_TRUE(seen[s][c]) << s << " " << c;
    }
    EXPECT_GT(repeats, 0);
}

TEST_F(Spawn, PiecesEnterRightOfTheMiddleAtTheTop) {
    struct Case {
        int shape, x, y, w, h;
    };
    const Case cases[] = {{0, 5, 29, 3, 0}, {1, 5, 28, 2, 1}, {2, 5, 28, 2, 1}, {3, 5, 28, 2, 1},
                          {4, 5, 28, 2, 1}, {5, 5, 28, 2, 1}, {6, 5, 28, 1, 1}};
    for (const Case& k : cases) {
        SetUp();
        active = 0;
        MESSAGE = MSG_NEWBOX;
        setNext(k.shape, 6);
        EXPECT_EQ(drawbox(), 1);
        EXPECT_EQ(MESSAGE, MSG_NONE);
        EXPECT_EQ(active, 1);
        const int rect[3][4] = {
            {curX, curY, curW, curH}, {newX, newY, newW, newH}, {actX, actY, actW, actH}};
        for (const auto& r : rect) {
            EXPECT_EQ(r[0], k.x);
            EXPECT_EQ(r[1], k.y);
            EXPECT_EQ(r[2], k.w);
            EXPECT_EQ(r[3], k.h);
        }
        int squares = 0;
        for (int r = 0; r < 30; ++r) {
            for (int c = 0; c < 9; ++c) {
                if (area[r][c] == 0) continue;
                ++squares;
                EXPECT_NE(BOX[k.shape][r - k.y][c - k.x], 0);
            }
        }
        EXPECT_EQ(squares, 4);
        // Drawn at once, and the next piece is still there for the preview.
        EXPECT_EQ(std::memcmp(area, oldarea, sizeof area), 0);
        EXPECT_EQ(Vbox[0][1], 6);
    }
}

TEST_F(Spawn, RefusedSpawnEndsTheGame) {
    area[29][7] = 3;
    oldarea[29][7] = 3;
    setNext(0, 2);
    MESSAGE = MSG_NEWBOX;
    EXPECT_EQ(drawbox(), 0);
    EXPECT_EQ(MESSAGE, MSG_NEWBOX);
    EXPECT_EQ(area[29][5], 0);  // nothing written
    EXPECT_EQ(area[29][7], 3);
    EXPECT_EQ(gameOver(), 1);
}

TEST_F(Spawn, RefusedSpawnThroughTheLoopEndsTheGameAndShowsTheNextPiece) {
    // A stale piece left in the entry rows, as the message codes once allowed.
    area[28][6] = 4;
    oldarea[28][6] = 4;
    setNext(3, 1);
    MESSAGE = MSG_NEWBOX;
    generator::srand(5);
    dispatchMessage();
    EXPECT_EQ(gameOver(), 1);
    EXPECT_EQ(area[29][6], 0);
    // genBox and drawVbox ran all the same.
    generator::srand(5);
    const int shape = random(7);
    const int colour = random(7) + 1;
    EXPECT_EQ(Vbox[0][1], BOX[shape][0][1] ? colour : 0);
}

TEST_F(Spawn, GameIsOverWhenALandedPieceReachesRow28) {
    struct Case {
        int active, y, h, over;
    };
    const Case cases[] = {
        {0, 26, 1, 0},  // top row 27: the game goes on
        {0, 27, 1, 1},  // top row 28
        {0, 29, 0, 1},  // top row 29
        {0, 0, 3, 0},   // landed low
        {1, 28, 1, 0},  // still falling at the very top
        {1, 27, 1, 0},  // resting on the stack but not landed yet
    };
    for (const Case& k : cases) {
        active = k.active;
        curY = k.y;
        curH = k.h;
        EXPECT_EQ(gameOver(), k.over) << k.active << " " << k.y << " " << k.h;
    }
}

}  // namespace
