/*
 * Answers every font query without glyph data: no font counts as a stroke font, glyphs are blank,
 * and text is measured in cells of 8 times the size.
 */
#include "platform/font.h"

namespace font {
namespace {
const std::uint8_t kBlank[16] = {};
}
bool is_stroke_font(int) { return false; }
void stroke_text(int, int, int, int, const char*, StrokeSink&) {}
int text_width(int, int size, const char* text) {
    int n = 0;
    while (text[n]) ++n;
    return n * 8 * size;
}
int text_height(int, int size) { return 8 * size; }
const std::uint8_t* glyph_8x8(std::uint8_t) { return kBlank; }
const std::uint8_t* glyph_8x16(std::uint8_t) { return kBlank; }
}  // namespace font
