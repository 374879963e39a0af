// The pixels of stroke-font characters, kept once drawn: a character's strokes give the same
// pixels wherever its pen stands, so text repaints as plain writes instead of line stepping.
#pragma once

#include <cstdint>

#include "platform/frame.h"

namespace glyph_cache {

// Small, as the game's text styles keep a few thousand of them.
struct Glyph {
    std::uint32_t first;  // of its pixels in the pool
    std::uint16_t count;
    std::int16_t advance;
    std::int8_t left, top, right, bottom;  // the box of its pixels; none when count is 0
};

// Each pixel of a glyph as dy * kScreenWidth + dx from the pen and the text's top, in rising
// order.
const std::int32_t* pixels(const Glyph& glyph);

// The character at that font and size, or nullptr when its pixels do not fit the cache (the
// caller then draws its strokes). Fixed storage: nothing is allocated.
const Glyph* lookup(int font, int size, unsigned char code);

}  // namespace glyph_cache
