// Glyph tables of the screen fonts, generated at build time from Debian's font packages.
#pragma once

#include <cstdint>

namespace font::tables {

// Stroke coordinates are in half font units: x from the glyph's left margin, y from the top
// line of the text box (negative above it, as accents over capitals are). A stroke's first
// point holds its place; each further point holds the step from the point before.
struct StrokePoint {
    std::int8_t x, y;
};
// Lifts the pen: the next point starts a new stroke.
inline constexpr std::int8_t kPenUp = -128;

struct StrokeGlyph {
    std::uint16_t first;   // index of its first point
    std::uint16_t count;   // points, pen lifts included
    std::uint8_t advance;  // half units the pen moves on
};

struct StrokeFont {
    const StrokeGlyph* glyphs;  // 256, by CP437 code; every code has one
    const StrokePoint* points;
    std::int16_t cap_height;  // half units from the top line to the base line
};

extern const StrokeFont triplex;
extern const StrokeFont gothic;
extern const StrokeFont triplex_script;

extern const std::uint8_t bitmap_8x8[256][8];
extern const std::uint8_t bitmap_8x16[256][16];

}  // namespace font::tables
