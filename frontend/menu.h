// The main menu.
#pragma once

void menu();

// The whole menu screen, graphics opened anew and the selection on "New Game".
void paint_menu();

// Waits for any key and takes it whole: an extended key's scan code goes with its 0.
void wait_any_key();
