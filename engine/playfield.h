// The well, the shapes, the falling and the next piece, and the primitives on them.
#pragma once

// [shape][row][column], row 0 the bottom row of the shape.
extern const int BOX[7][4][4];

// [row][column], row 0 at the bottom; rows 0..29 are the well, row 30 stays 0.
extern int area[31][9];
// What the screen shows of each cell.
extern int oldarea[31][9];

extern int box[4][4];   // the falling piece
extern int Vbox[4][4];  // the next piece

// X, Y: column and row of the lower-left corner; W, H: index of the last column and row.
extern int curX, curY, curW, curH;
extern int newX, newY, newW, newH;
extern int actX, actY, actW, actH;
extern int active;

int getW();
int getH();
int collision(int cbox[4][4]);
void putNewBox();
void clearOldBox();
