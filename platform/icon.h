// The program's icon, drawn by the program: a few cells of the well as the game draws them,
// on the menu's blue. The window shows it, and the build writes the installed icons with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_image.h"

// One plain rectangle of the icon; each is painted over those before it.
struct IconRect {
    int x, y, w, h;
    std::uint32_t rgb;
};

// The icon `size` pixels wide (16 to 512) as rectangles, the whole background first. A
// maskable one keeps its cells inside the middle circle that any mask of an installed app's
// icon leaves whole.
std::vector<IconRect> icon_rects(int size, bool maskable = false);

// A square picture `size` pixels wide (16 to 512).
RgbImage draw_icon(int size, bool maskable = false);

// The icon as a scalable picture (SVG) of its 256-pixel rectangles.
std::string icon_svg();
