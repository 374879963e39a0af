// Console text written over the graphics screen at a character cell.
#pragma once

namespace console {

// Cells count from 1, 1 at the top-left corner, 80 x 30 of them on the 640x480 screen.
void gotoxy(int x, int y);
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace console

using console::gotoxy;
