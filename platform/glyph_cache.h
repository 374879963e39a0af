// The pixels of stroke-font characters, kept once drawn: a character's strokes give the same
// pixels wherever its pen stands, so text repaints as plain writes instead of line stepping.
#pragma once

#include <cstdint>

#include "platform/frame.h"

namespace glyph_cache {

struct Glyph {
    // Each pixel as dy * kScreenWidth + dx from the pen and the text's top, in rising order.
    const std::int32_t* pixels;
    int count;
    Rect box;  // of the pixels, relative like them; meaningless when count is 0
    int advance;
};

// The character at that font and size, or nullptr when its pixels do not fit the cache (the
// caller then draws its strokes). Fixed storage: nothing is allocated.
const Glyph* lookup(int font, int size, unsigned char code);

}  // namespace glyph_cache
