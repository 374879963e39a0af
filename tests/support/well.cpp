/*
 * Writes and reads the game's global playfield as text pictures, top row first, and puts a piece
 * into it. Both set_well and place_box leave oldarea equal to area.
 */
#include "support/well.h"

#include <cstring>

#include "engine/playfield.h"

namespace fixtures {

std::vector<std::string> well_rows(int top, int bottom) {
    std::vector<std::string> out;
    for (int r = top; r >= bottom; --r) {
        std::string line;
        for (int c = 0; c < 9; ++c) line += area[r][c] ? char('0' + area[r][c]) : '.';
        out.push_back(line);
    }
    return out;
}

void set_well(const std::vector<std::string>& picture) {
    const int top = int(picture.size()) - 1;
    // Row 0 is the bottom: of three strings the first fills area[2] and the last area[0], and rows
    // above the picture keep what they held. Each string needs at least nine characters.
    for (int i = 0; i <= top; ++i) {
        for (int c = 0; c < 9; ++c) {
            const char ch = picture[std::size_t(i)][std::size_t(c)];
            area[top - i][c] = ch == '.' ? 0 : ch - '0';
        }
    }
    std::memcpy(oldarea, area, sizeof area);
}

void place_box(int x, int y) {
    newX = curX = actX = x;
    newY = curY = actY = y;
    newW = curW = actW = getW();
    newH = curH = actH = getH();
    putNewBox();
    // Copied after putNewBox, so whatever that call changes in area is in oldarea too.
    std::memcpy(oldarea, area, sizeof area);
    active = 1;
}

void place(int shape, int colour, int x, int y) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) box[r][c] = BOX[shape][r][c] ? colour : 0;
    }
    place_box(x, y);
}

void set_act(int x, int y, int w, int h) {
    actX = x;
    actY = y;
    actW = w;
    actH = h;
}

}  // namespace fixtures
