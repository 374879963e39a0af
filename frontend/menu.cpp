#include "frontend/menu.h"

#include <cstdlib>

#include "engine/messages.h"
#include "engine/spawn.h"
#include "frontend/credits.h"
#include "frontend/game_over.h"
#include "frontend/menu_items.h"
#include "frontend/menu_picture.h"
#include "highscore/ranking.h"
#include "highscore/table.h"
#include "highscore/table_screen.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/game_screen.h"
#include "screen/look.h"

namespace {

enum { NEW_GAME = 1, HIGHSCORE = 2, CREDITS = 3, EXIT = 4 };

void show_selection(int option) {
    switch (option) {
        case NEW_GAME:
            new_game_gr();
            break;
        case HIGHSCORE:
            highscore_gr();
            break;
        case CREDITS:
            credits_gr();
            break;
        default:
            exit_gr();
            break;
    }
}

int choose() {
    int taste = 0;
    int ende = 0;
    int option = NEW_GAME;
    while (ende != 1) {
        taste = getch();
        // Kept: in the menu only Space chooses. The arrow keys' second codes are tested bare,
        // so a capital H moves up too and a P down; the selection stops at both ends.
        if (taste == pc_char::kSpace) {
            ende = 1;
        } else if (taste == pc_scan::kUp && option > NEW_GAME) {
            show_selection(--option);
        } else if (taste == pc_scan::kDown && option < EXIT) {
            show_selection(++option);
        }
    }
    return option;
}

void play_game() {
    cleardevice();
    MESSAGE = MSG_NONE;
    init();
    do {
        getMessage();
        dispatchMessage();
    } while (gameOver() == 0);
    cleardevice();
    game_over();
    wait_any_key();
    cleardevice();
    refreshhighscores();
    savehighscores();
    cleardevice();
    showhighscores();
}

}  // namespace

void paint_menu() {
    int gdriver = DETECT;
    int gmode = 0;
    initgraph(&gdriver, &gmode, "J:\\BGI\\");
    look::blue_background();
    look::title(180, 6, "BLOXEN X");
    look::heading(100, 100, "Menu");
    settextstyle(TRIPLEX_SCR_FONT, HORIZ_DIR, 2);
    for (const MenuItem& item : kMenuItems) outtextxy(item.x, item.y, item.text);
    menubg();
    new_game_gr();
}

void wait_any_key() {
    // Mended: every "press any key" takes the whole key. The original took one code, leaving an
    // arrow key's second code for the next read.
    if (getch() == 0) getch();
}

void menu() {
    paint_menu();
    switch (choose()) {
        case NEW_GAME:
            play_game();
            break;
        case HIGHSCORE:
            cleardevice();
            showhighscores();
            break;
        case CREDITS:
            credits();
            break;
        default:
            // Leaves graphics on, as the original did.
            std::exit(0);
    }
}

void menu_loop() {
    for (;;) {
        menu();
        wait_any_key();
        closegraph();
    }
}
