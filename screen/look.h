// The look the menu, credits, high-score and name-entry screens share: a blue background,
// a gothic title, triplex headings and dotted double frames.
#pragma once

#include <span>

namespace look {

struct Segment {
    int x1, y1, x2, y2;
};

// Each as one line(), in order, in the current colour and style.
void draw_segments(std::span<const Segment> lines);

// 481 BLUE lines over the whole screen (the game-over screen too).
void blue_background();

// LIGHTGREEN, GOTHIC_FONT at `size`, at (x, 20).
void title(int x, int size, const char* text);

// LIGHTRED, TRIPLEX_FONT size 3.
void heading(int x, int y, const char* text);

// LIGHTGREEN dotted lines; the style stays dotted afterwards.
void dotted_frame(std::span<const Segment> lines);

}  // namespace look
