// Bitmap fonts: the 8x8 default font and the 8x16 console font, by CP437 code.
#include "platform/font.h"
#include "platform/font_tables.h"

namespace font {

const std::uint8_t* glyph_8x8(std::uint8_t code) {
    return tables::bitmap_8x8[code];
}

const std::uint8_t* glyph_8x16(std::uint8_t code) {
    return tables::bitmap_8x16[code];
}

}  // namespace font
