// Full rows: removed one at a time, 100 points each, a level per 1000 points.
#include "engine/rows.h"

#include <cstdio>

#include "engine/messages.h"
#include "engine/playfield.h"
#include "frontend/cues.h"
#include "platform/graphics.h"
#include "platform/hardware.h"
#include "screen/cells.h"

std::int32_t punkte = 0;
int level = 0;

namespace {

constexpr int kValueX = 380;
constexpr int kLevelY = 150;
constexpr int kScoreY = 180;

// Mended: level and score are drawn on a cleared place: the background first, so the strokes of
// the old value never show under the new one. The labels end left of kValueX and stay untouched.
void clearValue(int y) {
    setfillstyle(SOLID_FILL, BLUE);
    bar(kValueX, y, kScreenWidth - 1, y + textheight("0") - 1);
}

}  // namespace

void lineFull() {
    int rowEnd = newY + newH;
    // Row 29 is never tested.
    if (rowEnd >= 29) rowEnd = 28;
    int row = newY;
    while (row <= rowEnd) {
        int full = 1;
        for (int col = 0; col <= 8; ++col) {
            if (area[row][col] == 0) {
                full = 0;
                break;
            }
        }
        if (!full) {
            ++row;
            continue;
        }
        for (int j = row; j <= 28; ++j) {
            for (int col = 0; col <= 8; ++col) area[j][col] = area[j + 1][col];
        }
        // Kept: 100 points a row, however many rows one piece clears.
        punkte = std::int32_t(std::uint32_t(punkte) + 100u);  // wraps as the 32-bit original did
        sound_line();
        if (punkte % 1000 == 0) {
            ++level;
            sound_level();
        }
        // Mended: long values are shown whole: room for any int and any score.
        char tmplevel[12];
        char tmppunkte[15];
        std::snprintf(tmplevel, sizeof tmplevel, "%i", level);
        std::snprintf(tmppunkte, sizeof tmppunkte, "%li", static_cast<long>(punkte));
        setcolor(YELLOW);
        settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 3);
        // Both places first, so a tall line height cannot cut into the other value.
        clearValue(kLevelY);
        clearValue(kScoreY);
        outtextxy(kValueX, kLevelY, tmplevel);
        outtextxy(kValueX, kScoreY, tmppunkte);
        actX = 0;
        actY = row;
        actW = 8;
        actH = 29 - row;
        draw();
        // The row that has just moved down into `row` is tested next.
        --rowEnd;
    }
    MESSAGE = MSG_NEWBOX;
}
