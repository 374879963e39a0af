// The next piece, its entry into the well and the end-of-game test.
#pragma once

void genBox();
int drawbox();
int gameOver();
