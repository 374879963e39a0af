#include "highscore/table_screen.h"

#include <cinttypes>
#include <cstdio>

#include "highscore/table.h"
#include "platform/graphics.h"
#include "screen/look.h"

namespace {

// Two gaps in the top edge, over the headings "Name" and "Score".
constexpr look::Segment kFrame[] = {
    {18, 113, 95, 113},   {20, 115, 95, 115},   {18, 113, 18, 437},   {20, 115, 20, 435},
    {166, 113, 461, 113}, {165, 115, 460, 115}, {531, 113, 611, 113}, {530, 115, 610, 115},
    {612, 113, 612, 437}, {610, 115, 610, 435}, {18, 437, 611, 437},  {20, 435, 610, 435},
};

int row_y(int i) {
    return 125 + 30 * i;
}

}  // namespace

void highscorebg() {
    setbkcolor(BLUE);
    look::title(160, 6, "HIGHSCORE");
    // Kept: the titled screens keep their small blemishes: a red dot ten pixels left of the title.
    putpixel(150, 20, RED);
    look::heading(100, 95, "Name");
    look::heading(470, 95, "Score");
    look::dotted_frame(kFrame);

    setcolor(LIGHTRED);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    static const char* const kRanks[10] = {"1.", "2.", "3.", "4.", "5.",
                                           "6.", "7.", "8.", "9.", "10."};
    for (int i = 0; i < 10; ++i) outtextxy(i < 9 ? 40 : 25, row_y(i), kRanks[i]);
}

void showhighscores() {
    highscorebg();
    setcolor(YELLOW);
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 2);
    char punkte[20];
    for (int i = 0; i < 10; ++i) {
        std::snprintf(punkte, sizeof punkte, "%" PRId32, scores[i].points);
        outtextxy(90, row_y(i), scores[i].name);
        outtextxy(450, row_y(i), punkte);
    }
}
