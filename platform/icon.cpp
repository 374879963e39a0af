#include "platform/icon.h"

#include <algorithm>
#include <cstdio>

#include "platform/palette.h"

namespace {

// Four by four cells, by colour number; 0 is the background.
constexpr int kCells = 4;
constexpr int kPattern[kCells][kCells] = {
    {0, 0, YELLOW, 0},
    {0, YELLOW, YELLOW, YELLOW},
    {LIGHTRED, 0, 0, LIGHTCYAN},
    {LIGHTRED, LIGHTRED, LIGHTCYAN, LIGHTCYAN},
};

// A lighter top-left and a darker bottom-right edge, as raised cells are drawn.
std::uint32_t shade(std::uint32_t rgb, bool light) {
    if (light) return rgb | 0x555555;
    // The mask drops the bit each channel shifts into the one below: 0xFF5555 becomes 0x7FAAAA,
    // then 0x7F2A2A.
    return (rgb >> 1) & 0x7F7F7F;
}

}  // namespace

std::vector<IconRect> icon_rects(int size, bool maskable) {
    size = std::clamp(size, 16, 512);
    std::vector<IconRect> rects{{0, 0, size, size, kPaletteRgb[BLUE]}};
    // The cells' square inside a circle of 4/5 of the size: its side at most 0.8 / sqrt(2).
    const int margin = maskable ? size * 22 / 100 : size / 16;
    const int cell = (size - 2 * margin) / kCells;
    const int edge = std::max(1, cell / 8);
    const int origin = (size - cell * kCells) / 2;
    for (int row = 0; row < kCells; ++row) {
        for (int col = 0; col < kCells; ++col) {
            const int colour = kPattern[row][col];
            if (colour == 0) continue;
            const std::uint32_t rgb = kPaletteRgb[std::size_t(colour)];
            const int x = origin + col * cell, y = origin + row * cell;
            // The dark edges last: they take the corners they share with the light ones.
            rects.push_back({x, y, cell, cell, rgb});
            rects.push_back({x, y, cell, edge, shade(rgb, true)});
            rects.push_back({x, y, edge, cell, shade(rgb, true)});
            rects.push_back({x + cell - edge, y, edge, cell, shade(rgb, false)});
            rects.push_back({x, y + cell - edge, cell, edge, shade(rgb, false)});
        }
    }
    return rects;
}

RgbImage draw_icon(int size, bool maskable) {
    RgbImage image;
    for (const IconRect& r : icon_rects(size, maskable)) {
        if (image.pixels.empty()) {
            image.width = image.height = r.w;
            image.pixels.assign(std::size_t(r.w) * r.h, r.rgb);
            continue;
        }
        for (int y = r.y; y < r.y + r.h; ++y)
            std::fill_n(image.pixels.begin() + std::ptrdiff_t(y) * image.width + r.x, r.w, r.rgb);
    }
    return image;
}

std::string icon_svg() {
    constexpr int kSide = 256;
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\" shape-rendering=\"crispEdges\">\n";
    for (const IconRect& r : icon_rects(kSide)) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "  <rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%06x\"/>\n",
                      r.x, r.y, r.w, r.h, unsigned(r.rgb));
        svg += line;
    }
    return svg + "</svg>\n";
}
