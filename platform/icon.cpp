/*
 * Paints the icon as a square RGB image: a blue ground, then a centred 4 by 4 grid of cells with
 * shaded edges. Cells of colour 0 are skipped, so the ground shows through them.
 */
#include "platform/icon.h"

#include <algorithm>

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

RgbImage draw_icon(int size) {
    size = std::clamp(size, 16, 512);
    RgbImage image;
    image.width = image.height = size;
    image.pixels.assign(std::size_t(size) * size, kPaletteRgb[BLUE]);
    const int margin = size / 16;
    // Rounds down, so the origin is taken from the cells' real extent: size 16 gives margin 1,
    // cell 3, edge 1, origin 2.
    const int cell = (size - 2 * margin) / kCells;
    const int edge = std::max(1, cell / 8);
    const int origin = (size - cell * kCells) / 2;
    for (int row = 0; row < kCells; ++row) {
        for (int col = 0; col < kCells; ++col) {
            const int colour = kPattern[row][col];
            if (colour == 0) continue;
            const std::uint32_t rgb = kPaletteRgb[std::size_t(colour)];
            for (int y = 0; y < cell; ++y) {
                for (int x = 0; x < cell; ++x) {
                    std::uint32_t v = rgb;
                    if (x < edge || y < edge) v = shade(rgb, true);
                    // Tested last, so the dark edge wins at the corners where both edges meet.
                    if (x >= cell - edge || y >= cell - edge) v = shade(rgb, false);
                    image.pixels[std::size_t(origin + row * cell + y) * size + origin + col * cell +
                                 x] = v;
                }
            }
        }
    }
    return image;
}
