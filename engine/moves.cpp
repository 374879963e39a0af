// Moving, dropping and turning the falling piece: take it out, test the new place, put it back.
#include "engine/moves.h"

#include "engine/messages.h"
#include "engine/playfield.h"
#include "screen/cells.h"

namespace {

// The one pattern of every move: the piece out, the new rectangle (one field changed) tested,
// the piece back at the new place, or at the old one with the changed field restored.
bool shift(int* field, int cur, int by) {
    *field = cur + by;
    clearOldBox();
    if (collision(box)) {
        *field = cur;
        putNewBox();
        return false;
    }
    putNewBox();
    return true;
}

}  // namespace

int moveLeft() {
    if (!shift(&newX, curX, -1)) {
        MESSAGE = MSG_NONE;
        return 0;
    }
    actW = curW + 1;
    curX = newX;
    actX = newX;
    MESSAGE = MSG_REDRAW;
    return 1;
}

int moveRight() {
    if (!shift(&newX, curX, +1)) {
        MESSAGE = MSG_NONE;
        return 0;
    }
    actW = curW + 1;
    actX = curX;
    curX = newX;
    MESSAGE = MSG_REDRAW;
    return 1;
}

int moveDown() {
    if (!shift(&newY, curY, -1)) {
        // The refused step is the landing: the squares stay where they are.
        active = 0;
        MESSAGE = MSG_LANDED;
        return 0;
    }
    actH = curH + 1;
    actY = newY;
    curY = newY;
    MESSAGE = MSG_REDRAW;
    return 1;
}

void fallDown() {
    // Kept: down drops the piece at once. Every row of the drop is painted at once; no key or
    // tick is read until it lands.
    while (active == 1) {
        moveDown();
        draw();
    }
    MESSAGE = MSG_LANDED;
}

int collisionRotate(int cbox[4][4]) {
    if (newX + newW >= 9) newX = 8 - newW;
    if (newY + newH >= 30) newY = 29 - newH;
    // Kept: a turn is pushed or refused by the old rules. No search for another place: a turn
    // that collides here is refused.
    if (collision(cbox)) return 1;
    // A landed square inside the rectangle (under an empty cell of the turned piece) pushes
    // the turn left past it, even when the turn would fit where it is.
    for (int i = 0; i <= newW; ++i) {
        bool landed = false;
        for (int r = 0; r <= newH; ++r) {
            if (area[newY + r][newX + i] != 0) landed = true;
        }
        if (landed) {
            newX = newX - (newW - i + 1);
            break;
        }
    }
    return collision(cbox);
}

int rotate() {
    clearOldBox();
    int newBox[4][4] = {};
    // A quarter turn clockwise as seen on the screen, anchored again at the lower left.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c <= curW; ++c) newBox[curW - c][r] = box[r][c];
    }
    newW = curH;
    newH = curW;
    if (collisionRotate(newBox)) {
        newW = curW;
        newH = curH;
        newX = curX;
        newY = curY;
        putNewBox();
        MESSAGE = MSG_NONE;
        return 0;
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) box[r][c] = newBox[r][c];
    }
    putNewBox();
    // Sized from actH, as it always was: after a push from the right wall it reaches past column 8,
    // which the redraw passes over.
    actH = newH > curH ? newH : curH;
    actW = curX + actH - newX;
    actX = newX;
    actY = newY;
    curX = newX;
    curY = newY;
    curW = newW;
    curH = newH;
    MESSAGE = MSG_REDRAW;
    return 1;
}
