#include "platform/graphics.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/draw_state.h"
#include "platform/frame.h"

DrawState draw_state;

namespace {

// Two pixels on, two off: the dotted frames of the menus and tables.
constexpr std::uint16_t kDottedPattern = 0xCCCC;
constexpr std::uint16_t kSolidPattern = 0xFFFF;

// What the adapter detection reports: VGA, its 640x480x16 mode.
constexpr int kDetectedDriver = 9;
constexpr int kDetectedMode = 2;

bool on_screen(int x, int y) {
    return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

}  // namespace

void require_graphics() {
    if (draw_state.open) return;
    std::fputs("BGI Error: Graphics not initialized (use 'initgraph')\n", stderr);
    std::exit(1);
}

bool plot_line(int x1, int y1, int x2, int y2, std::uint8_t colour, std::uint16_t pattern,
               Rect* drawn) {
    // Clip the bounding box first so a line far off screen costs nothing.
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), kScreenWidth - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), kScreenHeight - 1);
    if (left > right || top > bottom) return false;
    *drawn = {left, top, right, bottom};

    if (pattern == kSolidPattern && y1 == y2) {
        // The row fast path: backgrounds and fills are runs of horizontal lines.
        screen_frame.fill_row(left, right, y1, colour);
        return true;
    }
    if (pattern == kSolidPattern && x1 == x2) {
        // Four rows a step: the blocks of the menu picture are columns of such lines.
        std::uint8_t* const column = screen_frame.pixel(x1, top);
        const int rows = bottom - top + 1;
        int row = 0;
        for (; row + 4 <= rows; row += 4) {
            column[row * kScreenWidth] = colour;
            column[(row + 1) * kScreenWidth] = colour;
            column[(row + 2) * kScreenWidth] = colour;
            column[(row + 3) * kScreenWidth] = colour;
        }
        for (; row < rows; ++row) column[row * kScreenWidth] = colour;
        return true;
    }
    const bool inside = left == std::min(x1, x2) && right == std::max(x1, x2) &&
                        top == std::min(y1, y2) && bottom == std::max(y1, y2);
    if (pattern == kSolidPattern && inside) {
        // step_line's steps on a pointer, every pixel being on the screen: the slanted lines
        // of the menu picture cost a tenth of its painting less so.
        const int dx = std::abs(x2 - x1);
        const int dy = -std::abs(y2 - y1);
        const int sx = x1 < x2 ? 1 : -1;
        const int sy = y1 < y2 ? kScreenWidth : -kScreenWidth;
        std::uint8_t* p = screen_frame.pixel(x1, y1);
        const std::uint8_t* const end = screen_frame.pixel(x2, y2);
        for (int err = dx + dy;;) {
            *p = colour;
            if (p == end) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                p += sx;
            }
            if (e2 <= dx) {
                err += dx;
                p += sy;
            }
        }
        return true;
    }
    step_line(x1, y1, x2, y2, [colour, pattern, step = 0u](int x, int y) mutable {
        if ((pattern >> (15 - step++ % 16)) & 1u) {
            if (on_screen(x, y)) screen_frame.plot(x, y, colour);
        }
    });
    return true;
}

void initgraph(int* driver, int* mode, const char* /*path*/) {
    if (driver) *driver = kDetectedDriver;
    if (mode) *mode = kDetectedMode;
    draw_state = DrawState{};
    draw_state.open = true;
    screen_frame.set_background(0);
    screen_frame.clear(0);
}

void closegraph() {
    // Back to the (empty) text screen.
    draw_state.open = false;
    screen_frame.set_background(0);
    screen_frame.clear(0);
    backend().graphics_closed();
}

void cleardevice() {
    require_graphics();
    screen_frame.clear(0);
}

void setcolor(int colour) {
    draw_state.colour = colour & 15;
}

void setbkcolor(int colour) {
    screen_frame.set_background(colour & 15);
}

void setfillstyle(int pattern, int colour) {
    draw_state.fill_pattern = pattern;
    draw_state.fill_colour = colour & 15;
}

void setlinestyle(int style, unsigned /*pattern*/, int /*thickness*/) {
    // Thickness 0 and 1 both draw one pixel wide; the game uses nothing thicker.
    draw_state.line_style = style;
    draw_state.line_pattern = style == DOTTED_LINE ? kDottedPattern : kSolidPattern;
}

void settextstyle(int font, int /*direction*/, int size) {
    draw_state.font = font;
    draw_state.text_size = std::clamp(size, 1, 10);
}

void line(int x1, int y1, int x2, int y2) {
    require_graphics();
    Rect box;
    if (plot_line(x1, y1, x2, y2, std::uint8_t(draw_state.colour), draw_state.line_pattern, &box)) {
        screen_frame.damage(box);
    }
}

void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(left, top, left, bottom);
    line(right, top, right, bottom);
    line(left, bottom, right, bottom);
}

void bar(int left, int top, int right, int bottom) {
    require_graphics();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kScreenWidth - 1);
    bottom = std::min(bottom, kScreenHeight - 1);
    if (left > right || top > bottom) return;
    // An empty fill paints in the background colour, which is colour 0.
    const int colour = draw_state.fill_pattern == EMPTY_FILL ? 0 : draw_state.fill_colour;
    screen_frame.fill({left, top, right, bottom}, std::uint8_t(colour));
}

void putpixel(int x, int y, int colour) {
    require_graphics();
    if (!on_screen(x, y)) return;
    screen_frame.plot(x, y, std::uint8_t(colour & 15));
    screen_frame.damage({x, y, x, y});
}

int getpixel(int x, int y) {
    return on_screen(x, y) ? screen_frame.at(x, y) : 0;
}
int getcolor() {
    return draw_state.colour;
}
int getbkcolor() {
    return screen_frame.background();
}
bool graphics_open() {
    return draw_state.open;
}
