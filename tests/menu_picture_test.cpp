// The menu's frame and well picture, and the marker piece that follows the selection.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/menu_items.h"
#include "frontend/menu_picture.h"
#include "platform/frame.h"
#include "platform/graphics.h"
#include "support/fixtures.h"

namespace {

using Screen = std::vector<std::uint8_t>;

// Copies the pixels row by row, so pixel (x, y) is at y * kScreenWidth + x and later drawing
// leaves an earlier grab unchanged.
Screen grab() {
    return Screen(screen_frame.pixels(), screen_frame.pixels() + kScreenWidth * kScreenHeight);
}

// The menu screen as the menu paints it, without its texts: blue lines, then the picture.
void paint_picture() {
    // The blue lines matter to the checks: spots beside the well expect BLUE where the picture
    // leaves the ground showing.
    fixtures::use_script("");
    setcolor(BLUE);
    for (int y = 0; y <= 480; ++y) line(0, y, 640, y);
    menubg();
}

// A rectangle with both ends inclusive, plus at most one strip a pixel wide. The strip is there
// because the well's slanted lines make some cell edges step sideways part-way down.
struct Cell {
    int left, right, top, bottom;
    int px1 = -1, py1 = -1, px2 = -1, py2 = -1;  // the extra segment, if any
    bool has(int x, int y) const {
        if (x >= left && x <= right && y >= top && y <= bottom) return true;
        // A negative px1 means the cell has no strip, so the rectangle alone decides.
        if (px1 < 0) return false;
        return x >= px1 && x <= px2 && y >= py1 && y <= py2;  // the segments are vertical
    }
};

// Marker cells by column and row of the well picture's grid.
const Cell c4r1{433, 441, 121, 129};
const Cell c4r2{432, 441, 131, 141};
// The strip here is a single pixel, (431, 155): the left edge moves out by one on the cell's last
// row.
const Cell c4r3{432, 441, 143, 155, 431, 155, 431, 155};
const Cell c5r3{443, 452, 143, 155};
const Cell c4r4{431, 441, 157, 169};
const Cell c5r4{443, 452, 157, 169};
const Cell c4r5{431, 441, 171, 185, 430, 179, 430, 185};
const Cell c5r5{443, 452, 171, 185, 453, 173, 453, 185};
// The line between columns 4 and 5 shifts inside this row. Down to y = 189 this cell reaches x =
// 441 and the line is at 442; from y = 190 the cell ends at 440, the line is at 441 and c5r6
// begins at 442.
const Cell c4r6{430, 440, 187, 201, 441, 187, 441, 189};
const Cell c5r6{443, 453, 187, 201, 442, 190, 442, 201};

// Pairs a menu item with the function that marks it and the cells that must then be green.
struct Position {
    const char* item;
    void (*mark)();
    std::vector<Cell> cells;  // the marker piece: column 4 three rows, column 5 the lowest
};

// The order must match kMenuItems, since the walk below uses one index for both. Each entry is the
// one before moved down a row: from "New Game" to "Highscore", c4r1 and c5r3 are given up and c4r4
// and c5r4 are gained.
const Position kPositions[] = {
    {"New Game", new_game_gr, {c4r1, c4r2, c4r3, c5r3}},
    {"Highscore", highscore_gr, {c4r2, c4r3, c4r4, c5r4}},
    {"Credits", credits_gr, {c4r3, c4r4, c4r5, c5r5}},
    {"Exit", exit_gr, {c4r4, c4r5, c4r6, c5r6}},
};

// Above the resting pieces, green is the marker piece alone.
void expect_marker_at(const Screen& s, const Position& p) {
    int wrong = 0;
    for (int y = 110; y <= 300; ++y) {
        for (int x = 350; x <= 510; ++x) {
            bool want = false;
            for (const Cell& c : p.cells) want = want || c.has(x, y);
            const bool green = s[std::size_t(y * kScreenWidth + x)] == GREEN;
            // Every mismatch is counted, but only the first five are printed, so a misplaced piece
            // doesn't flood the log.
            if (green != want && wrong++ < 5) {
                ADD_FAILURE() << p.item << ": (" << x << ", " << y << ") "
                              << (want ? "not green" : "green");
            }
        }
    }
    EXPECT_EQ(wrong, 0) << p.item;
}

// Counts pixels of one colour in a box 200 wide and 30 high that starts at the item's own y; each
// comparison adds 0 or 1.
int count_in_item(const Screen& s, int item, int colour) {
    int n = 0;
    for (int y = kMenuItems[item].y; y < kMenuItems[item].y + 30; ++y) {
        for (int x = 100; x < 300; ++x) n += s[std::size_t(y * kScreenWidth + x)] == colour;
    }
    return n;
}

TEST(MenuPicture, ShaftPiecesGridAndOutline) {
    paint_picture();
    struct Spot {
        int x, y, colour;
        const char* what;
    };
    // Neighbouring spots pin an edge to the pixel: (367, 279) is still blue and (367, 280) is
    // black, so the left flank starts at exactly 280.
    const Spot spots[] = {
        {78, 118, LIGHTGREEN, "frame: outer top starts"},
        {80, 120, LIGHTGREEN, "frame: inner top starts"},
        {166, 118, LIGHTGREEN, "frame: outer top after the opening"},
        {165, 120, LIGHTGREEN, "frame: inner top after the opening"},
        {252, 118, LIGHTGREEN, "frame: outer right starts"},
        {78, 402, LIGHTGREEN, "frame: outer bottom starts"},
        {130, 118, BLUE, "frame: opening for the heading"},
        {130, 120, BLUE, "frame: opening for the heading"},
        {400, 200, BLACK, "shaft"},
        {367, 279, BLUE, "left flank above its top"},
        {367, 280, BLACK, "left flank top"},
        {493, 219, BLUE, "right flank above its top"},
        {493, 220, BLACK, "right flank top"},
        {497, 309, BLUE, "right flank above its top"},
        {497, 310, BLACK, "right flank top"},
        {450, 390, YELLOW, "L, lying bar"},
        {495, 370, YELLOW, "L, upright end"},
        {499, 362, BLACK, "right flank above the L"},
        {499, 363, BLUE, "L corner outside the wall"},
        {499, 364, BLUE, "L corner outside the wall"},
        {410, 390, RED, "S, lower half"},
        {435, 372, RED, "S, upper half"},
        {390, 380, BLUE, "J, upright bar"},
        {370, 350, BLUE, "J, top"},
        {460, 352, GREEN, "I"},
        {480, 320, WHITE, "O"},
        {395, 332, YELLOW, "T, bar"},
        {395, 310, YELLOW, "yellow T, nose"},
        {410, 310, BLUE, "blue T, nose"},
        {432, 290, BLUE, "blue T, upright bar"},
        {430, 130, DARKGRAY, "grid row line"},
        {450, 382, DARKGRAY, "grid row line across the L"},
        {441, 300, DARKGRAY, "grid column line"},
        {376, 118, WHITE, "outline, top left"},
        {489, 118, WHITE, "outline, top right"},
        {502, 402, WHITE, "outline, floor right"},
        {358, 402, WHITE, "outline, floor left"},
        {490, 118, WHITE, "outline, right wall"},
    };
    for (const Spot& s : spots) {
        EXPECT_EQ(getpixel(s.x, s.y), s.colour) << s.what << " at " << s.x << "," << s.y;
    }
    // The solid style and white stay set for whatever comes next.
    EXPECT_EQ(getcolor(), WHITE);
    // No colour or style is set before this line, so it shows what menubg left behind; a dashed
    // style would leave gaps among the 32 pixels.
    line(0, 470, 31, 470);
    for (int x = 0; x <= 31; ++x) EXPECT_EQ(getpixel(x, 470), WHITE) << x;
}

TEST(MenuPicture, MarkerPieceFollowsTheSelectionDownAndBack) {
    paint_picture();
    new_game_gr();
    // Taken after the first marking, so it already holds the marker and the highlighted item; the
    // later comparisons are against this state.
    const Screen start = grab();
    expect_marker_at(start, kPositions[0]);

    // Takes each step between neighbouring items in both directions and ends on item 0, which the
    // last comparison with `start` relies on.
    const int walk[] = {1, 2, 3, 2, 1, 0};
    for (int at : walk) {
        const Position& p = kPositions[at];
        p.mark();
        const Screen s = grab();
        expect_marker_at(s, p);
        for (int item = 0; item < 4; ++item) {
            if (item == at) {
                EXPECT_GT(count_in_item(s, item, YELLOW), 0) << p.item;
            } else {
                // An item that loses the selection must be fully repainted: no yellow left over,
                // and light red in its place.
                EXPECT_EQ(count_in_item(s, item, YELLOW), 0) << p.item << " / " << item;
                EXPECT_GT(count_in_item(s, item, LIGHTRED), 0) << p.item << " / " << item;
            }
        }
        // Nothing but the item texts and the marker cells ever changes.
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                const std::size_t i = std::size_t(y * kScreenWidth + x);
                if (s[i] == start[i]) continue;
                bool marker_cell = false;
                for (const Position& q : kPositions) {
                    // Cells of all four positions are allowed, not just the current one's, because
                    // the cells the piece has left since `start` differ too.
                    for (const Cell& c : q.cells) marker_cell = marker_cell || c.has(x, y);
                }
                const bool item_text = x >= 100 && x < 300 && y >= 190 && y < 335;
                // ASSERT stops the test at the first stray pixel instead of reporting each one on
                // the screen.
                ASSERT_TRUE(marker_cell || item_text) << p.item << ": " << x << "," << y;
            }
        }
    }
    // Back at "New Game", every pixel must match, so marking and unmarking leave no trace on the
    // grid or the texts.
    EXPECT_EQ(grab(), start);
}

}  // namespace
