// The game-over screen: a red title over its black shadow, then the closing cue.
#include "frontend/game_over.h"

#include "frontend/cues.h"
#include "platform/graphics.h"

void game_over() {
    setcolor(BLUE);
    for (int y = 0; y <= 480; ++y) line(0, y, 640, y);
    setcolor(BLACK);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 8);
    outtextxy(80, 180, "GAME OVER");
    setcolor(RED);
    outtextxy(85, 185, "GAME OVER");
    sound_game_over();
}
