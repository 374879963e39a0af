// Glyph geometry of the screen fonts. Text is code page 437, one byte a character.
#pragma once

#include <cstdint>

namespace font {

// Receives the strokes of a text, already scaled and placed in screen pixels.
class StrokeSink {
  public:
    virtual void segment(int x1, int y1, int x2, int y2) = 0;

  protected:
    ~StrokeSink() = default;
};

// True for the stroke fonts (triplex, gothic, triplex script); any other number is
// drawn with the 8x8 bitmap font.
bool is_stroke_font(int font);

// Emits the strokes of `text` in stroke font `font` at `size` (1 to 10) with the top-left
// corner of its box at (x, y).
void stroke_text(int font, int size, int x, int y, const char* text, StrokeSink& sink);

// The strokes of one character with its pen at (x, y), as stroke_text emits them; returns how
// far the pen moves on.
int stroke_glyph(int font, int size, int x, int y, unsigned char code, StrokeSink& sink);

// Extent of the box of `text` as drawn by stroke_text or by the bitmap font at `size`.
int text_width(int font, int size, const char* text);
int text_height(int font, int size);

// 8x8 bitmap glyph of a CP437 code: 8 rows, bit 7 is the leftmost pixel.
const std::uint8_t* glyph_8x8(std::uint8_t code);
// 8x16 console glyph of a CP437 code: 16 rows, bit 7 is the leftmost pixel.
const std::uint8_t* glyph_8x16(std::uint8_t code);

}  // namespace font
