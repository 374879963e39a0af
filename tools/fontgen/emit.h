// Writes the converted fonts as C++ tables (the layout of platform/font_tables.h).
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "bitmap.h"
#include "glyph.h"

namespace fontgen {

struct StrokeFontSource {
    std::string name;  // the table's name in font::tables
    std::array<Glyph, 256> glyphs;
    double top, baseline;
};

// Throws std::runtime_error when a coordinate does not fit the tables.
void emit_stroke_font(std::ostream& out, const StrokeFontSource& font);
void emit_bitmaps(std::ostream& out, const std::string& name, const BitmapSet& set, int height);

}  // namespace fontgen
