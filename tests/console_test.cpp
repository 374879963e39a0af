// Console text over the graphics screen: whole 8x16 cells from the cursor.
#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/graphics.h"
#include "support/fixtures.h"

namespace {

int inked(int cell_x, int cell_y) {
    int n = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) n += getpixel(cell_x * 8 + x, cell_y * 16 + y) != 0;
    }
    return n;
}

TEST(Console, TextFillsWholeCellsSoATrailingBlankCoversAnOldDigit) {
    fixtures::use_script("");
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 639, 479);
    gotoxy(1, 1);
    console::printf("TIMEINT=%i ", 10);
    EXPECT_GT(inked(9, 0), 0);  // the 0 of 10
    gotoxy(1, 1);
    console::printf("TIMEINT=%i ", 9);
    EXPECT_EQ(inked(9, 0), 0);  // covered by the blank, painted in colour 0
    EXPECT_EQ(inked(10, 0), 0);
    EXPECT_EQ(getpixel(11 * 8, 0), BLUE);  // nothing past the text
    EXPECT_EQ(getpixel(0, 16), BLUE);
    for (int cell = 0; cell < 8; ++cell) EXPECT_GT(inked(cell, 0), 0) << cell;
}

TEST(Console, GotoxyPlacesTextAtItsCell) {
    fixtures::use_script("");
    gotoxy(3, 2);
    console::printf("X");
    EXPECT_GT(inked(2, 1), 0);
    EXPECT_EQ(inked(0, 0), 0);
    EXPECT_EQ(inked(3, 1), 0);
}

}  // namespace
