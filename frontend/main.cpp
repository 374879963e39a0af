// BLOXEN X: load the table once, then the menu for ever.
#include "frontend/menu.h"
#include "highscore/table.h"
#include "platform/startup.h"

int main(int argc, char** argv) {
    platform_start(argc, argv);
    loadhighscores();
    menu_loop();
}
