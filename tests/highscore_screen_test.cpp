// The high-score screen and the name-entry picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "highscore/ranking.h"
#include "highscore/table.h"
#include "highscore/table_screen.h"
#include "platform/graphics.h"
#include "support/fixtures.h"

namespace {

using fixtures::on_dotted;

// Below `from_y` light green is the frame alone: exactly the pixels of its dotted lines.
template <std::size_t N>
void expect_frame(const look::Segment (&frame)[N], int from_y) {
    int wrong = 0;
    for (int y = from_y; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool want = false;
            // Segments meet at corners, so a pixel is wanted as soon as one of them has a dot
            // there.
            for (const look::Segment& s : frame) want = want || on_dotted(s, x, y);
            // The comparison works both ways, for missing dots and for stray ones. The increment
            // runs only on a mismatch: every wrong pixel is counted, but only the first five are
            // reported.
            if ((getpixel(x, y) == LIGHTGREEN) != want && wrong++ < 5) {
                ADD_FAILURE() << "frame at " << x << "," << y << (want ? " missing" : " extra");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Both corners belong to the rectangle.
int count_colour(int colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) n += getpixel(x, y) == colour;
    }
    return n;
}

void set_entry(int i, const char* name, std::int32_t points) {
    // Clearing the whole field leaves no tail of a longer earlier name behind the new one. The
    // copy checks no length, so the name and its closing 0 must fit the field.
    std::memset(scores[i].name, 0, sizeof scores[i].name);
    std::strcpy(scores[i].name, name);
    scores[i].points = points;
}

TEST(HighscoreScreen, FrameHeadingsAndRankLabels) {
    fixtures::use_script("");
    // The table is global, so all ten entries are set here and nothing from an earlier test can
    // show.
    for (int i = 0; i < 10; ++i) set_entry(i, "", 0);
    showhighscores();
    EXPECT_EQ(getbkcolor(), BLUE);
    EXPECT_EQ(getpixel(150, 20), RED);
    // Each segment is x, y of one end and then of the other. The frame is double, with the inner
    // line two pixels inside the outer one, and its top edge is open from about x 95 to 165 and
    // from 460 to 530.
    const look::Segment frame[] = {
        {18, 113, 95, 113},   {20, 115, 95, 115},   {18, 113, 18, 437},   {20, 115, 20, 435},
        {166, 113, 461, 113}, {165, 115, 460, 115}, {531, 113, 611, 113}, {530, 115, 610, 115},
        {612, 113, 612, 437}, {610, 115, 610, 435}, {18, 437, 611, 437},  {20, 435, 610, 435},
    };
    expect_frame(frame, 105);
    for (int i = 0; i < 10; ++i) {
        // Rows are 30 pixels apart, from y 125 to 395. The areas counted end at y + 28, so they do
        // not reach into the next row, and the last ends at 423, above the frame's bottom lines.
        const int y = 125 + 30 * i;
        // One pixel in the label's colour is enough here; which digits it shows is not compared.
        EXPECT_GT(count_colour(LIGHTRED, 22, y, 85, y + 28), 0) << "rank label " << i + 1;
        // An empty entry shows no name and the points 0.
        EXPECT_EQ(count_colour(YELLOW, 22, y, 445, y + 28), 0) << "row " << i;
        EXPECT_GT(count_colour(YELLOW, 450, y, 600, y + 28), 0) << "row " << i;
    }
    // What the screen leaves set: yellow triplex script.
    EXPECT_EQ(getcolor(), YELLOW);
}

TEST(HighscoreScreen, EachEntryInItsRow) {
    fixtures::use_script("");
    const char* names[10] = {"ABCDEFGHIL", "",  "NONAME", "x", "\x84\x94\x81",
                             "",           "Z", "Q",      "",  "W"};
    // The points are deliberately out of order, as the screen must show the table as it stands,
    // and they reach both ends of the 32-bit range. The lowest is written as a subtraction because
    // 2147483648 does not fit an int.
    const std::int32_t points[10] = {2147483647, 700, 500, 400, 300, 0, -5, -2147483647 - 1, 7, 1};
    for (int i = 0; i < 10; ++i) set_entry(i, names[i], points[i]);
    showhighscores();

    // Each row shows exactly the pixels of its name at x 90 and its points at x 450.
    std::vector<std::uint8_t> shown(640 * 480);
    // The screen is copied first because the reference drawings below clear and reuse it.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x)
            shown[std::size_t(y * 640 + x)] = std::uint8_t(getpixel(x, y));
    }
    const char* printed[10] = {"2147483647", "700", "500",         "400", "300",
                               "0",          "-5",  "-2147483648", "7",   "1"};
    for (int i = 0; i < 10; ++i) {
        const int y = 125 + 30 * i;
        // Clearing for each row leaves only that row's own text in the reference. Rank labels and
        // frame do not disturb the comparison, which looks at yellow alone.
        cleardevice();
        setcolor(YELLOW);
        settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 2);
        outtextxy(90, y, names[i]);
        outtextxy(450, y, printed[i]);
        // The band is 34 pixels high for a row pitch of 30, so it overlaps its neighbours by four
        // and also catches text placed slightly too high or low. From x 22 to 607 it stays inside
        // the frame.
        for (int py = y - 4; py < y + 30; ++py) {
            for (int px = 22; px < 608; ++px) {
                const bool want = getpixel(px, py) == YELLOW;
                const bool got = shown[std::size_t(py * 640 + px)] == YELLOW;
                ASSERT_EQ(got, want) << "row " << i << " at " << px << "," << py;
            }
        }
    }
}

TEST(NameEntryScreen, PictureFrameAndPrompt) {
    fixtures::use_script("");
    playernamebg();
    EXPECT_EQ(getbkcolor(), BLUE);
    EXPECT_EQ(getpixel(150, 20), RED);
    // Again a double line two pixels apart, with one opening in the top edge between x 235 and
    // 305.
    const look::Segment frame[] = {
        {218, 168, 235, 168}, {220, 170, 235, 170}, {218, 168, 218, 252}, {220, 170, 220, 250},
        {306, 168, 391, 168}, {305, 170, 390, 170}, {392, 168, 392, 252}, {390, 170, 390, 250},
        {218, 252, 392, 252}, {220, 250, 390, 250},
    };
    // Checking starts 28 pixels above the box, so light green in the heading's area counts as an
    // error too.
    expect_frame(frame, 140);
    EXPECT_GT(count_colour(LIGHTRED, 236, 140, 305, 200), 0);  // "Name" in the opening
    EXPECT_GT(count_colour(YELLOW, 222, 200, 388, 230), 0);    // the prompt in the box
    EXPECT_EQ(getcolor(), YELLOW);
}

}  // namespace
