// Drawing state shared by the graphics and text operations.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/frame.h"

struct DrawState {
    bool open = false;
    int colour = 15;
    int fill_colour = 15;
    int fill_pattern = 1;
    int line_style = 0;
    std::uint16_t line_pattern = 0xFFFF;
    int font = 0;
    int text_size = 1;
};

extern DrawState draw_state;

// Stops the program with the library's message when graphics is not on.
void require_graphics();

// Pixels of a line in `colour`, both end points, clipped to the screen; the pattern's bit 15
// is the first pixel and it restarts with each line. `drawn` gets the line's box on screen;
// false when nothing was on screen.
bool plot_line(int x1, int y1, int x2, int y2, std::uint8_t colour, std::uint16_t pattern,
               Rect* drawn);

// Visits the pixels of a line from (x1, y1) to (x2, y2), both ends included, in order.
template <typename Visit>
void step_line(int x1, int y1, int x2, int y2, Visit visit) {
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1;
    int y = y1;
    for (;;) {
        visit(x, y);
        if (x == x2 && y == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}
