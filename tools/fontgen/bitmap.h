// The CP437 set of a console font: one 8-pixel-wide glyph for each byte.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "psf.h"

namespace fontgen {

using BitmapSet = std::array<std::vector<std::uint8_t>, 256>;  // `height` rows each

// Every byte gets a glyph: the font's own, a close stand-in, a block drawn here, or '?'.
// Throws std::runtime_error when the font is not 8 pixels wide and `height` tall.
BitmapSet cp437_bitmaps(const PsfFont& font, int height);

}  // namespace fontgen
