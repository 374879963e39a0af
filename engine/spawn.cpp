// The next piece, its entry at the top of the well and the end-of-game test.
#include "engine/spawn.h"

#include "engine/messages.h"
#include "engine/playfield.h"
#include "platform/generator.h"
#include "screen/cells.h"

void genBox() {
    // Shape first, then colour: two separate draws.
    const int boxidx = random(7);
    const int color = random(7) + 1;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) Vbox[r][c] = BOX[boxidx][r][c] != 0 ? color : 0;
    }
}

int drawbox() {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) box[r][c] = Vbox[r][c];
    }
    curW = getW();
    curH = getH();
    // Kept: every piece enters right of the middle, with its left column in column 5.
    curX = (curW + 9) / 2;
    if (curX + curW >= 9) curX = 8 - curW;
    curY = 29 - curH;
    newX = actX = curX;
    newY = actY = curY;
    newW = actW = curW;
    newH = actH = curH;
    active = 1;
    if (collision(box)) {
        // Mended: a piece that cannot enter ends the game, like a landing at the top, instead
        // of retrying for ever without reading a key.
        active = 0;
        return 0;
    }
    putNewBox();
    draw();
    MESSAGE = MSG_NONE;
    return 1;
}

// Kept: a piece that lands with its top in row 28 or 29 ends the game at once, before the
// rows it completed are counted.
int gameOver() {
    return active == 0 && curY + curH > 27 ? 1 : 0;
}
