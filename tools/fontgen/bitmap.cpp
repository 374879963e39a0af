#include "bitmap.h"

#include <optional>
#include <stdexcept>

#include "platform/cp437.h"

namespace fontgen {
namespace {

// Code points some console fonts carry under another name.
constexpr std::pair<char32_t, char32_t> kStandIns[] = {
    {0x25BA, 0x25B6},  // pointer right -> triangle right
    {0x25C4, 0x25C0},  // pointer left -> triangle left
    {0x2219, 0x00B7},  // bullet operator -> middle dot
    {0x03A9, 0x2126},  // omega -> ohm sign
    {0x03B5, 0x2208},  // epsilon -> element of
    {0x00A0, 0x0020},  // no-break space -> space
};

std::optional<std::vector<std::uint8_t>> lookup(const PsfFont& font, char32_t cp) {
    const auto it = font.glyph_of.find(cp);
    if (it == font.glyph_of.end()) return std::nullopt;
    return font.glyphs[std::size_t(it->second)];
}

// Block elements are plain geometry and need no font.
std::optional<std::vector<std::uint8_t>> block(const PsfFont& font, char32_t cp, int height) {
    std::vector<std::uint8_t> rows(std::size_t(height), 0);
    const int half = height / 2;
    switch (cp) {
        case 0x2580:  // upper half
            for (int r = 0; r < half; ++r) rows[std::size_t(r)] = 0xFF;
            return rows;
        case 0x2584:  // lower half
            for (int r = half; r < height; ++r) rows[std::size_t(r)] = 0xFF;
            return rows;
        case 0x258C:  // left half
            for (auto& r : rows) r = 0xF0;
            return rows;
        case 0x2590:  // right half
            for (auto& r : rows) r = 0x0F;
            return rows;
        case 0x25AC:  // black rectangle
            for (int r = height * 5 / 8; r < height * 7 / 8; ++r) rows[std::size_t(r)] = 0xFE;
            return rows;
        case 0x2593: {  // dark shade: the light shade inverted
            auto light = lookup(font, 0x2591);
            if (!light) return std::nullopt;
            for (auto& r : *light) r = std::uint8_t(~r);
            return light;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

BitmapSet cp437_bitmaps(const PsfFont& font, int height) {
    if (font.width != 8 || font.height != height) {
        throw std::runtime_error("console font is " + std::to_string(font.width) + "x" +
                                 std::to_string(font.height) + ", 8x" + std::to_string(height) +
                                 " wanted");
    }
    const auto question = lookup(font, U'?');
    if (!question) throw std::runtime_error("console font has no '?'");
    BitmapSet out;
    for (int c = 0; c < 256; ++c) {
        const char32_t cp = cp437::to_unicode(std::uint8_t(c));
        std::optional<std::vector<std::uint8_t>> g;
        if (cp == 0) g = std::vector<std::uint8_t>(std::size_t(height), 0);
        if (!g) g = lookup(font, cp);
        for (const auto& [from, to] : kStandIns) {
            if (!g && cp == from) g = lookup(font, to);
        }
        if (!g) g = block(font, cp, height);
        out[std::size_t(c)] = g ? *g : *question;
    }
    return out;
}

}  // namespace fontgen
