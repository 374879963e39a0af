// Moving, dropping and turning the falling piece.
#pragma once

int moveLeft();
int moveRight();
int moveDown();
void fallDown();
int rotate();
int collisionRotate(int cbox[4][4]);
