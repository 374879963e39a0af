/*
 * Paints formatted text into screen_frame, one glyph cell at a time. printf formats into a local
 * buffer and feeds it to put, which obeys line ends, draws through put_cell and moves the cursor.
 * The cursor is shared by all calls, so text carries on where the last call or gotoxy left it.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "platform/font.h"
#include "platform/frame.h"

namespace console {
namespace {

constexpr int kColumns = kScreenWidth / kConsoleCellWidth;
constexpr int kRows = kScreenHeight / kConsoleCellHeight;
// Console text is light grey on black, each cell painted whole.
constexpr std::uint8_t kInk = 7;
constexpr std::uint8_t kPaper = 0;

// Counted from 1 and kept within kColumns and kRows between calls; put_cell turns it into pixels
// without checking.
int column = 1;
int row = 1;

void put_cell(std::uint8_t code) {
    const int x0 = (column - 1) * kConsoleCellWidth;
    const int y0 = (row - 1) * kConsoleCellHeight;
    const std::uint8_t* rows = font::glyph_8x16(code);
    for (int r = 0; r < kConsoleCellHeight; ++r) {
        for (int c = 0; c < kConsoleCellWidth; ++c) {
            screen_frame.plot(x0 + c, y0 + r, ((rows[r] >> (7 - c)) & 1) ? kInk : kPaper);
        }
    }
    screen_frame.damage({x0, y0, x0 + kConsoleCellWidth - 1, y0 + kConsoleCellHeight - 1});
}

void advance_line() {
    // Nothing scrolls: at the bottom the row stays, and further lines overwrite it.
    row = std::min(row + 1, kRows);
}

void put(char ch) {
    if (ch == '\n') {
        column = 1;
        advance_line();
        return;
    }
    if (ch == '\r') {
        column = 1;
        return;
    }
    put_cell(static_cast<std::uint8_t>(ch));
    if (++column > kColumns) {
        column = 1;
        advance_line();
    }
}

}  // namespace

void gotoxy(int x, int y) {
    column = std::clamp(x, 1, kColumns);
    row = std::clamp(y, 1, kRows);
}

int printf(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return n;
    // Longer text is cut to 255 characters, yet the value returned is the full length.
    for (int i = 0; text[i]; ++i) put(text[i]);
    return n;
}

}  // namespace console
