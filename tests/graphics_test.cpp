// Drawing semantics: end points, clipping, styles, fills and the colour-0 remap.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/frame.h"
#include "platform/graphics.h"
#include "support/fixtures.h"

namespace {

// Draws through the BGI-style calls and checks what lands in the frame: colour indices through
// getpixel, presented colours and damage rectangles through screen_frame. The drawing state is
// global, so the fixture calls use_script("") before each test, and a test then sets the colours
// and styles it depends on. Several tests count pixels without clearing first, so they need to
// start on a screen free of their colour. Counting over the whole screen also catches stray pixels
// that spot checks would miss. The death test stands outside the fixture and does its own set-up
// in the child process.
class Graphics : public ::testing::Test {
  protected:
    void SetUp() override { fixtures::use_script(""); }

    static int count(int colour) {
        int n = 0;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) n += getpixel(x, y) == colour;
        }
        return n;
    }
};

struct LineCase {
    int x1, y1, x2, y2;
    int pixels;  // expected number drawn
};

// The expected count is the longer axis distance plus one, whichever way the line runs: 378,120 to
// 360,400 spans 18 by 280, so 281 pixels. Only the end points and the count are pinned, not the
// path between them.
TEST_F(Graphics, LinesDrawBothEndPoints) {
    const LineCase cases[] = {
        {10, 10, 10, 10, 1}, {10, 10, 20, 10, 11}, {20, 10, 10, 10, 11}, {5, 5, 5, 25, 21},
        {0, 0, 30, 10, 31},  {30, 10, 0, 0, 31},   {7, 40, 3, 60, 21},   {378, 120, 360, 400, 281},
    };
    for (const LineCase& c : cases) {
        cleardevice();
        setcolor(WHITE);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(getpixel(c.x1, c.y1), WHITE) << c.x1 << "," << c.y1;
        EXPECT_EQ(getpixel(c.x2, c.y2), WHITE) << c.x2 << "," << c.y2;
        EXPECT_EQ(count(WHITE), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST_F(Graphics, DrawingIsClippedAtTheScreenEdge) {
    setcolor(YELLOW);
    line(0, 479, 640, 479);  // the game draws to x 640 and y 480
    line(639, 0, 639, 480);
    line(-50, -50, -1, -1);
    EXPECT_EQ(getpixel(0, 479), YELLOW);
    EXPECT_EQ(getpixel(639, 479), YELLOW);
    EXPECT_EQ(getpixel(639, 0), YELLOW);
    // The bottom line gives 640 pixels. The right-hand one has 480 on screen but shares the corner
    // 639,479, so it adds 479. The third line lies wholly off screen and must add none.
    EXPECT_EQ(count(YELLOW), 640 + 479);

    setfillstyle(SOLID_FILL, GREEN);
    bar(-10, -10, 700, 500);
    EXPECT_EQ(count(GREEN), kScreenWidth * kScreenHeight);
    putpixel(-1, 0, RED);
    putpixel(640, 480, RED);
    EXPECT_EQ(count(RED), 0);
}

TEST_F(Graphics, DottedLinesRepeatAFixedPatternFromEachLineStart) {
    setcolor(LIGHTGREEN);
    setlinestyle(DOTTED_LINE, 0, 1);
    line(0, 0, 31, 0);
    // Starting at x 10, which is not a multiple of the pattern's period of four, tells a pattern
    // counted from the line's start from one tied to screen columns.
    line(10, 2, 41, 2);
    line(31, 4, 0, 4);  // drawn from the right: the pattern starts there
    std::string row0, row2, row4;
    for (int i = 0; i < 32; ++i) {
        row0 += getpixel(i, 0) ? '#' : '.';
        row2 += getpixel(10 + i, 2) ? '#' : '.';
        row4 += getpixel(31 - i, 4) ? '#' : '.';
    }
    EXPECT_EQ(row0, "##..##..##..##..##..##..##..##..");
    EXPECT_EQ(row2, row0);
    EXPECT_EQ(row4, row0);

    setlinestyle(SOLID_LINE, 0, 0);  // thickness 0 draws like 1
    line(0, 6, 31, 6);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(getpixel(i, 6), LIGHTGREEN);
    EXPECT_EQ(getpixel(0, 7), BLACK);
}

TEST_F(Graphics, BarFillsInclusiveAndRectangleDrawsOnlyEdges) {
    setfillstyle(SOLID_FILL, CYAN);
    bar(56, 14, 191, 464);
    // Both corners are included: 191 - 56 + 1 = 136 columns and 464 - 14 + 1 = 451 rows.
    EXPECT_EQ(count(CYAN), 136 * 451);
    EXPECT_EQ(getpixel(56, 14), CYAN);
    EXPECT_EQ(getpixel(191, 464), CYAN);
    EXPECT_EQ(getpixel(55, 14), BLACK);
    EXPECT_EQ(getpixel(192, 464), BLACK);

    // The bar covered 100,200, so without this the check for an empty interior would find CYAN.
    cleardevice();
    setcolor(WHITE);
    rectangle(55, 13, 192, 465);
    // Top and bottom edges hold 138 pixels each (55 to 192). The sides span 453 rows, but their
    // end rows already belong to those edges, leaving 451 each.
    EXPECT_EQ(count(WHITE), 2 * 138 + 2 * 451);
    EXPECT_EQ(getpixel(55, 13), WHITE);
    EXPECT_EQ(getpixel(192, 465), WHITE);
    EXPECT_EQ(getpixel(100, 200), BLACK);
}

TEST_F(Graphics, BackgroundColourRemapsEveryPixelOfColourZero) {
    // Colour 0 gets on the screen in three ways here: by putpixel, by a line, and by never being
    // drawn on. All three must show the new background.
    putpixel(5, 5, BLACK);
    setbkcolor(BLUE);
    setcolor(BLACK);
    line(0, 10, 9, 10);
    // The frame keeps its indices; only the presentation of colour 0 changes.
    EXPECT_EQ(getpixel(5, 5), BLACK);
    EXPECT_EQ(screen_frame.rgb(5, 5), kPaletteRgb[BLUE]);
    EXPECT_EQ(screen_frame.rgb(3, 10), kPaletteRgb[BLUE]);
    EXPECT_EQ(screen_frame.rgb(300, 300), kPaletteRgb[BLUE]);
    EXPECT_EQ(getbkcolor(), BLUE);

    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "J:\\BGI\\");
    EXPECT_EQ(getbkcolor(), BLACK);
    EXPECT_EQ(screen_frame.rgb(5, 5), kPaletteRgb[BLACK]);
}

TEST_F(Graphics, InitgraphResetsTheDrawingState) {
    setcolor(RED);
    setfillstyle(SOLID_FILL, GREEN);
    setlinestyle(DOTTED_LINE, 0, 1);
    putpixel(1, 1, WHITE);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "J:\\BGI\\");
    EXPECT_EQ(getpixel(1, 1), BLACK);
    EXPECT_EQ(getcolor(), WHITE);
    // No colour is set after initgraph, so this one line shows both resets: a dotted style left
    // over would leave gaps at x 2 and 3.
    line(0, 0, 9, 0);  // solid again
    for (int x = 0; x < 10; ++x) EXPECT_EQ(getpixel(x, 0), WHITE);
    bar(0, 2, 0, 2);  // fill solid in colour 15
    EXPECT_EQ(getpixel(0, 2), WHITE);
}

TEST_F(Graphics, ChangesAreRecordedForThePresent) {
    screen_frame.clear_damage();
    setcolor(WHITE);
    line(100, 50, 120, 60);
    ASSERT_TRUE(screen_frame.dirty());
    bool covered = false;
    for (const Rect& r : screen_frame.damaged()) {
        // A single rectangle has to hold the whole line; several that cover it only between them
        // would not pass.
        covered |= r.left <= 100 && r.top <= 50 && r.right >= 120 && r.bottom >= 60;
    }
    EXPECT_TRUE(covered);
    screen_frame.clear_damage();
    line(-20, -20, -5, -5);  // off screen: nothing to present
    EXPECT_FALSE(screen_frame.dirty());
    setbkcolor(BLUE);  // every pixel of colour 0 changes
    // The stored indices stay the same, yet the whole screen must be presented again, as exactly
    // one rectangle.
    ASSERT_EQ(screen_frame.damaged().size(), 1u);
    EXPECT_EQ(screen_frame.damaged()[0].width(), kScreenWidth);
    EXPECT_EQ(screen_frame.damaged()[0].height(), kScreenHeight);
}

// Stroke text is drawn from each character's known pixels where it lies wholly on the screen
// and from its strokes, clipped, where it does not: both must give the text's own pixels,
// shifted, wherever it stands, and the damage must cover them.
TEST_F(Graphics, StrokeTextIsTheSameWhereverItStandsAndClipsAtEveryEdge) {
    struct Style {
        int font, size;
        const char* text;
    };
    const Style styles[] = {{GOTHIC_FONT, 8, "GAME OVER"},
                            {TRIPLEX_FONT, 3, "Score: 12"},
                            {TRIPLEX_SCR_FONT, 2, "Highscore"},
                            {TRIPLEX_FONT, 10, "Wg"}};
    // Collects row by row, left to right within a row; the expected list must have the same order
    // to compare equal.
    auto ink = [] {
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < kScreenHeight; ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                if (getpixel(x, y) != BLACK) pixels.emplace_back(x, y);
            }
        }
        return pixels;
    };
    for (const Style& style : styles) {
        settextstyle(style.font, HORIZ_DIR, style.size);
        setcolor(WHITE);
        const int w = textwidth(style.text), h = textheight(style.text);
        const int x0 = (kScreenWidth - w) / 2, y0 = (kScreenHeight - h) / 2;
        cleardevice();
        outtextxy(x0, y0, style.text);
        const auto reference = ink();
        ASSERT_FALSE(reference.empty()) << style.text;
        // A reference pixel on the border could mean that part of the text was clipped, and every
        // comparison below would then rest on an incomplete shape.
        for (const auto& [px, py] : reference) {
            ASSERT_TRUE(px > 0 && px < kScreenWidth - 1 && py > 0 && py < kScreenHeight - 1)
                << style.text << ": the reference must lie inside the screen";
        }
        // The centred place again, a shift both ways, then half the text beyond the left, right,
        // top and bottom edges in turn.
        const std::pair<int, int> places[] = {{x0, y0},      {x0 - 13, y0 + 17},
                                              {-w / 2, 100}, {640 - w / 2, 100},
                                              {100, -h / 2}, {100, 480 - h / 2}};
        for (const auto& [x, y] : places) {
            cleardevice();
            // Comes after cleardevice so that any damage from clearing cannot pass for the text's
            // own.
            screen_frame.clear_damage();
            outtextxy(x, y, style.text);
            std::vector<std::pair<int, int>> want;
            for (const auto& [px, py] : reference) {
                // Moves a reference pixel by the same offset as the text: at x0 - 13, y0 + 17 each
                // one lies 13 further left and 17 lower. Those that leave the screen are dropped.
                const int sx = px - x0 + x, sy = py - y0 + y;
                if (sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight) {
                    want.emplace_back(sx, sy);
                }
            }
            // Orders by y, then x, to match ink().
            std::sort(want.begin(), want.end(), [](auto a, auto b) {
                return std::pair(a.second, a.first) < std::pair(b.second, b.first);
            });
            EXPECT_EQ(ink(), want) << style.text << " at " << x << "," << y;
            for (const auto& [px, py] : want) {
                // Here any one rectangle may cover the pixel, so the text's damage can be split
                // among several.
                bool covered = false;
                for (const Rect& r : screen_frame.damaged()) {
                    covered |= px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
                }
                ASSERT_TRUE(covered) << style.text << " at " << x << "," << y << ": " << px << ","
                                     << py << " not in the damage";
            }
        }
    }
}

TEST(GraphicsDeathTest, DrawingBeforeInitgraphStopsWithTheLibraryMessage) {
    // This style runs the test binary afresh for the child instead of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child, so closegraph leaves the parent's graphics open. Both the
    // exit code 1 and the message on stderr must match; the parentheses are escaped because the
    // text is a regular expression.
    EXPECT_EXIT(
        {
            fixtures::use_script("");
            closegraph();
            line(0, 0, 1, 1);
        },
        ::testing::ExitedWithCode(1), "BGI Error: Graphics not initialized \\(use 'initgraph'\\)");
}

}  // namespace
