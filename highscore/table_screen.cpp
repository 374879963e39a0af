#include "highscore/table_screen.h"

#include <cinttypes>
#include <cstdio>

#include "highscore/table.h"
#include "platform/graphics.h"

namespace {

int row_y(int i) {
    return 125 + 30 * i;
}

}  // namespace

void highscorebg() {
    setbkcolor(BLUE);
    setcolor(LIGHTGREEN);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 6);
    outtextxy(160, 20, "HIGHSCORE");
    // Ten pixels left of the title; deliberate, as the game always did.
    putpixel(150, 20, RED);
    setcolor(LIGHTRED);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    outtextxy(100, 95, "Name");
    outtextxy(470, 95, "Score");

    setcolor(LIGHTGREEN);
    setlinestyle(DOTTED_LINE, 0, 1);
    line(18, 113, 95, 113);
    line(20, 115, 95, 115);
    line(18, 113, 18, 437);
    line(20, 115, 20, 435);
    line(166, 113, 461, 113);
    line(165, 115, 460, 115);
    line(531, 113, 611, 113);
    line(530, 115, 610, 115);
    line(612, 113, 612, 437);
    line(610, 115, 610, 435);
    line(18, 437, 611, 437);
    line(20, 435, 610, 435);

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
