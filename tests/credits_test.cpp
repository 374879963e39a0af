// The credits screen: its frame, its roles, and texts that keep to their places.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/credits.h"
#include "frontend/credits_text.h"
#include "platform/graphics.h"
#include "support/fixtures.h"

namespace {

using fixtures::on_dotted;

// Checks the credits from their data to their pixels. The role table is compared with the expected
// headings and counts, its texts are measured against their columns, and then the painted screen
// is read back pixel by pixel. The last test relies on colour: light green below the title is
// frame, yellow is names.
TEST(Credits, NineteenNameLinesUnderFiveRoles) {
    const char* const headings[] = {"Hauptprogrammierer", "Grafikdesign", "Doku & Pr\x84sentation",
                                    "Projektleiter", "Entwickler"};
    const int counts[] = {2, 1, 1, 4, 11};
    int lines = 0;
    // The role number indexes both arrays above, so a role added to the table needs an entry in
    // each.
    for (std::size_t r = 0; r < std::size(kCreditsRoles); ++r) {
        EXPECT_STREQ(kCreditsRoles[r].heading, headings[r]);
        EXPECT_EQ(kCreditsRoles[r].count, counts[r]) << headings[r];
        lines += kCreditsRoles[r].count;
    }
    EXPECT_EQ(lines, 19);
    // The hex escape ends at the s, which is no hex digit: 9 characters, the umlaut and 9 more
    // make 19.
    EXPECT_EQ(std::strlen("Doku & Pr\x84sentation"), 19u);  // one byte for the umlaut
}

TEST(Credits, EveryTextEndsWithinItsPlace) {
    fixtures::use_script("");
    for (const CreditsRole& role : kCreditsRoles) {
        // The left column must end where the right one starts; the right one inside the frame.
        const int limit = role.name_x < 330 ? 330 : 610;
        // textwidth() measures in the current font, so the style is set before each kind of text.
        settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
        EXPECT_LT(role.x + textwidth(role.heading), limit) << role.heading;
        settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 1);
        for (int i = 0; i < role.count; ++i) {
            EXPECT_LT(role.name_x + textwidth(role.names[i]), limit) << role.names[i];
            // Name lines are 20 pixels apart, so a taller text would run into the next one.
            EXPECT_LE(textheight(role.names[i]), 20) << role.names[i];
        }
    }
}

TEST(Credits, PaintsTheWholeScreenWithFrameAndTexts) {
    fixtures::use_script("");
    setfillstyle(SOLID_FILL, MAGENTA);  // whatever was there before
    bar(0, 0, 639, 479);
    credits();

    const look::Segment frame[] = {
        {18, 108, 95, 108},   {20, 110, 95, 110},   {18, 108, 18, 452},   {20, 110, 20, 450},
        {166, 108, 533, 108}, {165, 110, 532, 110}, {531, 108, 611, 108}, {530, 110, 610, 110},
        {612, 108, 612, 452}, {610, 110, 610, 450}, {18, 452, 611, 452},  {20, 450, 610, 450},
    };
    int wrong = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int c = getpixel(x, y);
            // The count goes up for each bad pixel, but only the first five, shared with the frame
            // check below, are reported one by one.
            if (c == MAGENTA && wrong++ < 5) ADD_FAILURE() << "not painted over: " << x << "," << y;
            if (y < 100) continue;  // the title is light green too
            bool want = false;
            for (const look::Segment& s : frame) want = want || on_dotted(s, x, y);
            // Works both ways: a missing dot fails, and so does light green off the frame.
            if ((c == LIGHTGREEN) != want && wrong++ < 5) {
                ADD_FAILURE() << "frame at " << x << "," << y << (want ? " missing" : " extra");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(getpixel(150, 20), RED);

    // Every yellow pixel belongs to a name line; every line with a name shows, an empty one
    // shows nothing.
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 1);
    std::vector<int> per_line;
    for (const CreditsRole& role : kCreditsRoles) {
        for (int i = 0; i < role.count; ++i) {
            const int top = role.first_name_y + 20 * i;
            int n = 0;
            // Rows top - 2 to top + 17 are 20 high, so the bands of neighbouring names meet
            // without overlapping and no pixel counts twice within a role.
            for (int y = top - 2; y < top + 18; ++y) {
                for (int x = role.name_x - 2; x < role.name_x + textwidth(role.names[i]) + 2; ++x) {
                    n += getpixel(x, y) == YELLOW;
                }
            }
            EXPECT_EQ(n > 0, *role.names[i] != 0) << role.names[i] << " at y " << top;
            per_line.push_back(n);
        }
    }
    int yellow = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) yellow += getpixel(x, y) == YELLOW;
    }
    int counted = 0;
    for (int n : per_line) counted += n;
    // A yellow pixel outside the name boxes makes the first number larger; one counted in two
    // boxes makes the second larger.
    EXPECT_EQ(yellow, counted);
}

}  // namespace
