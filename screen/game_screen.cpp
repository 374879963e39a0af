// Set-up of a new game and its playing screen.
#include "screen/game_screen.h"

#include "engine/messages.h"
#include "engine/playfield.h"
#include "engine/rows.h"
#include "engine/spawn.h"
#include "platform/generator.h"
#include "platform/graphics.h"
#include "screen/cells.h"

// Graphics must be up before the first drawing call. The well is painted empty and both grids
// cleared to match, so that draw() later finds changes by comparing them.
void init() {
    int driver = DETECT;
    int mode = 0;
    randomize();
    initgraph(&driver, &mode, "J:\\BGI\\");
    cleardevice();

    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 639, 479);
    rectangle(55, 13, 192, 465);
    setfillstyle(SOLID_FILL, BLACK);
    bar(56, 14, 191, 464);
    setcolor(DARKGRAY);
    for (int i = 0; i <= 8; ++i) line(56 + 15 * i, 14, 56 + 15 * i, 464);
    for (int j = 0; j <= 29; ++j) line(56, 464 - 15 * j, 191, 464 - 15 * j);

    for (int row = 0; row <= 29; ++row) {
        for (int col = 0; col <= 8; ++col) {
            oldarea[row][col] = 0;
            area[row][col] = 0;
        }
    }
    punkte = 0;
    level = 0;
    // The changed region covers the whole well; its bounds are inclusive, so 8 and 29 mean 9
    // columns and 30 rows.
    actX = 0;
    actY = 0;
    actW = 8;
    actH = 29;
    draw();
    genBox();
    drawVbox();
    // Set after draw(), which resets MESSAGE to MSG_NONE.
    MESSAGE = MSG_NEWBOX;

    setcolor(LIGHTGREEN);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 6);
    outtextxy(300, 30, "GAME");
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    setcolor(LIGHTRED);
    outtextxy(300, 150, "Level:");
    outtextxy(300, 180, "Score:");

    // The preview starts empty: this covers the piece drawVbox has just shown.
    setlinestyle(SOLID_LINE, 0, 0);
    setcolor(BLACK);
    for (int y = 300; y <= 385; ++y) line(300, y, 386, y);
    setcolor(WHITE);
    line(300, 300, 386, 300);
    line(300, 300, 300, 386);
    line(300, 386, 386, 386);
    line(386, 300, 386, 386);
    drawPreviewGrid();
}
