// The standard 16-colour palette, how colour 0 is shown and how a screen's pixel holds a colour.
#pragma once

#include <array>
#include <cstdint>

enum colours {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

// 0xRRGGBB of each colour number, as the VGA's default DAC shows them.
inline constexpr std::array<std::uint32_t, 16> kPaletteRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// How a screen's pixel holds a colour (a window's, the page's canvas): 8 bits a channel at
// these shifts, and the bits that must be set on every pixel (an opaque alpha). The default is
// 0x00RRGGBB.
struct PixelFormat {
    int red_shift = 16, green_shift = 8, blue_shift = 0;
    std::uint32_t always = 0;

    // The word that shows colour 0xRRGGBB.
    constexpr std::uint32_t map(std::uint32_t rgb) const {
        return always | ((rgb >> 16 & 0xFF) << red_shift) | ((rgb >> 8 & 0xFF) << green_shift) |
               ((rgb & 0xFF) << blue_shift);
    }
    bool operator==(const PixelFormat&) const = default;
};

// What a pixel of colour `index` shows while colour 0 is remapped to `background`.
constexpr std::uint32_t shown_rgb(std::uint8_t index, int background) {
    return kPaletteRgb[index == 0 ? background & 15 : index & 15];
}
