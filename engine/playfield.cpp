// The well, the shapes and the pieces, with the primitives every move is made of.
#include "engine/playfield.h"

// Every shape lies flat and is anchored at the lower left; rows 2 and 3 stay empty.
const int BOX[7][4][4] = {
    {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{1, 1, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{1, 1, 1, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{1, 1, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{0, 1, 1, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {{1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
};

int area[31][9];
int oldarea[31][9];
int box[4][4];
int Vbox[4][4];
int curX, curY, curW, curH;
int newX, newY, newW, newH;
int actX, actY, actW, actH;
int active = 0;

int getW() {
    for (int c = 3; c >= 1; --c) {
        for (int r = 0; r < 4; ++r) {
            if (box[r][c] != 0) return c;
        }
    }
    return 0;
}

int getH() {
    for (int r = 3; r >= 1; --r) {
        for (int c = 0; c < 4; ++c) {
            if (box[r][c] != 0) return r;
        }
    }
    return 0;
}

int collision(int cbox[4][4]) {
    if (newX < 0) return 1;
    if (newX + newW >= 9) return 1;
    if (newY < 0) return 1;
    // Only cells under a square of the matrix count; the top of the well is never tested.
    for (int r = 0; r <= newH; ++r) {
        for (int c = 0; c <= newW; ++c) {
            if (area[newY + r][newX + c] != 0 && cbox[r][c] != 0) return 1;
        }
    }
    return 0;
}

void putNewBox() {
    for (int r = 0; r <= newH; ++r) {
        for (int c = 0; c <= newW; ++c) {
            if (box[r][c] != 0) area[newY + r][newX + c] = box[r][c];
        }
    }
}

void clearOldBox() {
    for (int r = 0; r <= curH; ++r) {
        for (int c = 0; c <= curW; ++c) {
            if (box[r][c] != 0) area[curY + r][curX + c] = 0;
        }
    }
}
