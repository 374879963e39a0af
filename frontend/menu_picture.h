// The menu's frame and well picture, and the selection markers.
#pragma once

void menubg();
void new_game_gr();
void highscore_gr();
void credits_gr();
void exit_gr();
