// The game-over screen: a red title over its black shadow, then the closing cue.
#include "frontend/game_over.h"

#include "frontend/cues.h"
#include "platform/graphics.h"
#include "screen/look.h"

void game_over() {
    look::blue_background();
    setcolor(BLACK);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 8);
    outtextxy(80, 180, "GAME OVER");
    setcolor(RED);
    outtextxy(85, 185, "GAME OVER");
    sound_game_over();
}
