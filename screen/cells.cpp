// Painting the well from its grid and the preview from the next piece.
#include "screen/cells.h"

#include "engine/messages.h"
#include "engine/playfield.h"
#include "platform/graphics.h"

void draw() {
    for (int row = actY; row <= actY + actH; ++row) {
        for (int col = actX; col <= actX + actW; ++col) {
            // A turn at the right wall names columns past 8; only the well's cells are visited.
            if (row < 0 || row > 29 || col < 0 || col > 8) continue;
            if (area[row][col] == oldarea[row][col]) continue;
            setfillstyle(SOLID_FILL, area[row][col]);
            bar(57 + 15 * col, 450 - 15 * row, 70 + 15 * col, 463 - 15 * row);
            oldarea[row][col] = area[row][col];
        }
    }
    MESSAGE = MSG_NONE;
}

void drawPreviewGrid() {
    setcolor(DARKGRAY);
    line(321, 301, 321, 385);
    line(343, 301, 343, 385);
    line(365, 301, 365, 385);
    line(301, 321, 385, 321);
    line(301, 343, 385, 343);
    line(301, 365, 385, 365);
}

void drawVbox() {
    setlinestyle(SOLID_LINE, 0, 0);
    setcolor(BLACK);
    for (int y = 301; y <= 385; ++y) line(301, y, 385, y);
    drawPreviewGrid();
    // Kept: the preview shows the next piece upside down: matrix row 0 at the top.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            setfillstyle(SOLID_FILL, Vbox[j][i]);
            bar(302 + 19 * i, 302 + 19 * j, 320 + 19 * i, 320 + 19 * j);
        }
    }
}
