// The program's icon: the scalable one shows, pixel for pixel at 256, what the drawn one does.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/icon.h"

namespace {

// Paints the SVG's rectangles into a 256 by 256 buffer, one unit to a pixel, and compares that
// with draw_icon.
TEST(Icon, TheScalableIconIsTheDrawnOne) {
    const std::string svg = icon_svg();
    ASSERT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    RgbImage painted;
    painted.width = painted.height = 256;
    // A filler colour, so that a pixel no rectangle covers shows up as a difference.
    painted.pixels.assign(256 * 256, 0xABCDEF);
    // Matches one exact spelling only: a rectangle with other attribute order or uppercase hex is
    // skipped.
    const std::regex rect(
        R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#([0-9a-f]{6})"/>)re");
    int rects = 0;
    for (std::sregex_iterator m(svg.begin(), svg.end(), rect), end; m != end; ++m, ++rects) {
        const int x = std::stoi(m->str(1)), y = std::stoi(m->str(2));
        const int w = std::stoi(m->str(3)), h = std::stoi(m->str(4));
        // Without this bound, a wide rectangle would spill into the next row.
        ASSERT_LE(x + w, 256);
        ASSERT_LE(y + h, 256);
        const auto rgb = std::uint32_t(std::stoul(m->str(5), nullptr, 16));
        // Later rectangles overwrite earlier ones, as in SVG painting order.
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                painted.pixels[std::size_t(row) * 256 + col] = rgb;
    }
    EXPECT_GT(rects, 1);
    EXPECT_EQ(painted.pixels, draw_icon(256).pixels);
}

}  // namespace
