// The program's icon, drawn by the program: a few cells of the well as the game draws them,
// on the menu's blue. The window shows it, and the build writes the installed icons with it.
#pragma once

#include "platform/png_image.h"

// A square picture `size` pixels wide (16 to 512).
RgbImage draw_icon(int size);
