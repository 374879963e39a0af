// The main menu.
#pragma once

void menu();

// The whole menu screen, graphics opened anew and the selection on "New Game".
void paint_menu();

// Waits for any key and takes it whole: an extended key's scan code goes with its 0.
void wait_any_key();

// The program's top loop: the menu, the key that leaves its screen, graphics closed, for ever.
// The program ends through exit() ("Exit" or Escape). The program, the tests' witness and the
// soak planner all run this one.
[[noreturn]] void menu_loop();
