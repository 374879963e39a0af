// Reader of Hershey fonts in James Hurt's text format (.jhf).
#pragma once

#include <array>
#include <string>

#include "glyph.h"

namespace fontgen {

// The 96 glyphs of a .jhf file are the ASCII codes 32 to 127, in file order.
inline constexpr int kJhfFirstCode = 32;
inline constexpr int kJhfGlyphs = 96;
using JhfFont = std::array<Glyph, kJhfGlyphs>;

// Throws std::runtime_error naming the file and line on malformed data.
JhfFont read_jhf(const std::string& path);

}  // namespace fontgen
