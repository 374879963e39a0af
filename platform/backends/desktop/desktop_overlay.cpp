/*
 * Draws text straight into the canvas's pixels, using the console font enlarged by a whole factor
 * k. Each caller picks k from the height of the placed picture; the keys panel and the notice then
 * lower it until their longest line fits, but not below 1. All lettering ends in draw_text, which
 * clips to the canvas rather than to the picture. The notice is measured in one function and drawn
 * in another, and both take their size from the same helpers so that the rectangle covers what is
 * drawn. Nothing is kept between calls.
 */
#include "platform/backends/desktop/desktop_overlay.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/font.h"
#include "platform/hardware.h"

namespace desktop {
namespace {

// The keys of the game and of the window; a line starting with '#' is a heading.
constexpr std::string_view kKeysPanel[] = {
    "#Keys of the game",
    "Up, Down, Space  menu: move, choose",
    "Left, Right      move the piece",
    "Up, Space        turn the piece",
    "Down             drop the piece",
    "]  /             faster, slower",
    "                 (+ - on a German keyboard)",
    "Escape           end the program",
    "Enter, Backspace name entry",
    "",
    "#Keys of the window",
    "Alt+Enter, F11   fullscreen",
    "F12              screenshot",
    "F8               sound on or off",
    "Pause            pause",
    "F1               these keys",
#ifndef _WIN32  // no gamepads are read on Windows
    "",
    "#Gamepad",
    "D-pad, stick     arrow keys",
    "A, Start         Space",
    "X, B             Enter, Backspace",
    "Back             Escape",
    "Shoulders        faster, slower",
#endif
    "",
    "#Any key goes on",
};

constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;

// The console font's glyphs at `k` times their size, each with a shadow down and right.
void draw_text(const Canvas& canvas, int left, int top, std::string_view text, int k,
               std::uint32_t ink, std::uint32_t shadow_ink) {
    // Half a font pixel, but at least one output pixel: 1 at k = 1, 2 at k = 4.
    const int shadow = std::max(1, k / 2);
    // The shadow of the whole text goes down first, so that no letter's shadow falls on its
    // neighbour's ink.
    for (int pass = 0; pass < 2; ++pass) {
        const int offset = pass == 0 ? shadow : 0;
        const std::uint32_t colour = pass == 0 ? shadow_ink : ink;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // One byte is one glyph. The cast keeps bytes from 128 up from becoming negative where
            // char is signed.
            const std::uint8_t* rows = font::glyph_8x16(std::uint8_t(text[i]));
            for (int py = 0; py < kGlyphHeight * k; ++py) {
                const int y = top + py + offset;
                if (y < 0 || y >= canvas.height) continue;
                for (int px = 0; px < kGlyphWidth * k; ++px) {
                    // The top bit is the leftmost column. At k = 3, px 0 to 2 all test bit 7 and
                    // px 3 to 5 test bit 6.
                    if (!((rows[py / k] >> (7 - px / k)) & 1)) continue;
                    const int x = left + int(i) * kGlyphWidth * k + px + offset;
                    if (x < 0 || x >= canvas.width) continue;
                    std::memcpy(canvas.pixels + std::ptrdiff_t(y) * canvas.pitch +
                                    std::ptrdiff_t(x) * canvas.bytes_per_pixel,
                                &colour, std::size_t(canvas.bytes_per_pixel));
                }
            }
        }
    }
}

// The views point into `text`, which must outlive them. There is at least one line: an empty text
// gives one empty line, and a final '\n' adds an empty last one.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

// The notice's glyphs: twice the console font's at 1x, growing with the picture; smaller where
// the longest line would not fit the picture's width.
int notice_scale(const OutRect& place, const std::vector<std::string_view>& lines) {
    std::size_t longest = 0;
    for (std::string_view line : lines) longest = std::max(longest, line.size());
    // Multiplying before dividing keeps the half steps: a picture 1.5 times the screen's height
    // gives 3, not 2.
    int k = std::max(1, 2 * place.h / kScreenHeight);
    while (k > 1 && int(longest) * kGlyphWidth * k > place.w) --k;
    return k;
}

}  // namespace

void draw_panel(const Canvas& canvas, const OutRect& place, Overlay::Panel panel, const Inks& ink) {
    if (panel == Overlay::Paused) {
        constexpr std::string_view kText = "PAUSED";
        const int k = std::max(1, 4 * place.h / kScreenHeight);
        const int width = int(kText.size()) * kGlyphWidth * k;
        draw_text(canvas, place.x + (place.w - width) / 2,
                  place.y + (place.h - kGlyphHeight * k) / 2, kText, k, ink.text, ink.shadow);
        return;
    }
    if (panel != Overlay::Keys) return;
    // The panel fills at most the picture's height, in whole steps of the font.
    constexpr int kLines = int(std::size(kKeysPanel));
    // A heading's '#' is counted here although it is not drawn.
    std::size_t longest = 0;
    for (std::string_view line : kKeysPanel) longest = std::max(longest, line.size());
    int k = std::max(1, place.h / kScreenHeight);
    while (k > 1 &&
           (kLines * kGlyphHeight * k > place.h || int(longest) * kGlyphWidth * k > place.w))
        --k;
    const int width = int(longest) * kGlyphWidth * k;
    const int height = kLines * kGlyphHeight * k;
    const int left = place.x + (place.w - width) / 2;
    // When even k = 1 is too tall, the panel starts at the picture's top and loses its last lines,
    // not its first.
    const int top = place.y + std::max(0, (place.h - height) / 2);
    // On a plain ground, so the well's lines do not run through the letters.
    const int margin = kGlyphWidth * k;
    // These bounds are clamped to the canvas because the copy below has no check of its own for
    // each pixel.
    for (int y = std::max(0, top - margin); y < std::min(canvas.height, top + height + margin);
         ++y) {
        for (int x = std::max(0, left - margin); x < std::min(canvas.width, left + width + margin);
             ++x) {
            std::memcpy(canvas.pixels + std::ptrdiff_t(y) * canvas.pitch +
                            std::ptrdiff_t(x) * canvas.bytes_per_pixel,
                        &ink.ground, std::size_t(canvas.bytes_per_pixel));
        }
    }
    for (int i = 0; i < kLines; ++i) {
        std::string_view line = kKeysPanel[i];
        const bool heading = line.starts_with('#');
        if (heading) line.remove_prefix(1);
        draw_text(canvas, left, top + i * kGlyphHeight * k, line, k,
                  heading ? ink.heading : ink.text, ink.shadow);
    }
}

// With k = 2, "Sound off" in a 640 by 400 picture at 0,0 is 9 * 8 * 2 = 144 wide and 32 high. It
// lands at x = 248, y = 400 - 32 - 33 = 335, and the result is 145 by 33 with the shadow's one
// pixel.
OutRect notice_rect(const OutRect& place, const std::string& notice) {
    if (notice.empty()) return {};
    const std::vector<std::string_view> lines = lines_of(notice);
    const int k = notice_scale(place, lines);
    std::size_t longest = 0;
    for (std::string_view line : lines) longest = std::max(longest, line.size());
    const int width = int(longest) * kGlyphWidth * k;
    const int height = int(lines.size()) * kGlyphHeight * k;
    const int shadow = std::max(1, k / 2);
    return {place.x + (place.w - width) / 2, place.y + place.h - height - place.h / 12,
            width + shadow, height + shadow};
}

void draw_notice(const Canvas& canvas, const OutRect& place, const std::string& notice,
                 const Inks& ink) {
    if (notice.empty()) return;
    const std::vector<std::string_view> lines = lines_of(notice);
    const OutRect r = notice_rect(place, notice);
    const int k = notice_scale(place, lines);
    // Takes off the shadow that notice_rect added, by the same formula; otherwise the lines would
    // sit off centre.
    const int width = r.w - std::max(1, k / 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Each line in the middle of the notice's width.
        const int left = r.x + (width - int(lines[i].size()) * kGlyphWidth * k) / 2;
        draw_text(canvas, left, r.y + int(i) * kGlyphHeight * k, lines[i], k, ink.text, ink.shadow);
    }
}

}  // namespace desktop
