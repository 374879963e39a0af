// Drawing state shared by the graphics and text operations.
#pragma once

#include <cstdint>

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
