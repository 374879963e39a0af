// Placeholder until this part lands.
#include "frontend/menu_picture.h"
void menubg() {}
void new_game_gr() {}
void highscore_gr() {}
void credits_gr() {}
void exit_gr() {}
