/*
 * Shared drawing helpers for screens. Each sets the colour and style it needs and leaves them in
 * force for later calls.
 */
#include "screen/look.h"

#include "platform/graphics.h"

namespace look {

void draw_segments(std::span<const Segment> lines) {
    for (const Segment& s : lines) line(s.x1, s.y1, s.x2, s.y2);
}

void blue_background() {
    setcolor(BLUE);
    for (int y = 0; y <= 480; ++y) line(0, y, 640, y);
}

void title(int x, int size, const char* text) {
    setcolor(LIGHTGREEN);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, size);
    outtextxy(x, 20, text);
}

void heading(int x, int y, const char* text) {
    setcolor(LIGHTRED);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    outtextxy(x, y, text);
}

void dotted_frame(std::span<const Segment> lines) {
    // The dotted style stays set afterwards, so a caller wanting solid lines next must select
    // them.
    setcolor(LIGHTGREEN);
    setlinestyle(DOTTED_LINE, 0, 1);
    draw_segments(lines);
}

}  // namespace look
