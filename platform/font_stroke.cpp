// Stroke fonts: glyph strokes scaled to the text size and placed by the top-left corner of
// the text box, whose top is the font's cap and ascender line.
#include <cstddef>

#include "platform/font.h"
#include "platform/font_tables.h"

namespace font {
namespace {

using tables::StrokeFont;
using tables::StrokeGlyph;
using tables::StrokePoint;

// Pixels per 1000 font units at one size step; size n is n + 2 steps, so every size keeps
// the glyphs' proportions and size 1 stays legible where size 3 must fit narrow places.
constexpr int kTriplexStep = 124;
constexpr int kGothicStep = 260;
constexpr int kScriptStep = 170;
constexpr int kStepOffset = 2;

// A constant divisor: the compiler turns the two divisions of every stroke point into
// multiplications.
constexpr long kScaleDen = 2000;

struct Scale {
    const StrokeFont* font;
    long num;  // pixels = half units * num / kScaleDen
};

constexpr long round_div(long a, long b) {
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

int clamp_size(int size) {
    return size < 1 ? 1 : size > 10 ? 10 : size;
}

bool scale_of(int font_id, int size, Scale& out) {
    const StrokeFont* font;
    int step;
    switch (font_id) {
        case 1:
            font = &tables::triplex;
            step = kTriplexStep;
            break;
        case 4:
            font = &tables::gothic;
            step = kGothicStep;
            break;
        case 7:
            font = &tables::triplex_script;
            step = kScriptStep;
            break;
        default:
            return false;
    }
    out = {font, long(step) * (clamp_size(size) + kStepOffset)};
    return true;
}

int px(const Scale& s, int half_units) {
    return int(round_div(half_units * s.num, kScaleDen));
}

void glyph_strokes(const Scale& s, const StrokeGlyph& g, int pen, int top, StrokeSink& sink) {
    const StrokePoint* p = s.font->points + g.first;
    const StrokePoint* const end = p + g.count;
    while (p < end) {
        // One stroke: points up to the next pen lift. Steps too short to leave the pixel are
        // skipped; a stroke that never leaves its first pixel is drawn as that pixel.
        int ux = p->x;  // the point in font units; the table holds steps after the first
        int uy = p->y;
        int x = pen + px(s, ux);
        int y = top + px(s, uy);
        bool drawn = false;
        for (++p; p < end && p->x != tables::kPenUp; ++p) {
            ux += p->x;
            uy += p->y;
            const int nx = pen + px(s, ux);
            const int ny = top + px(s, uy);
            if (nx == x && ny == y) continue;
            sink.segment(x, y, nx, ny);
            x = nx;
            y = ny;
            drawn = true;
        }
        if (!drawn) sink.segment(x, y, x, y);
        if (p < end) ++p;  // the pen lift
    }
}

}  // namespace

bool is_stroke_font(int font) {
    return font == 1 || font == 4 || font == 7;
}

void stroke_text(int font_id, int size, int x, int y, const char* text, StrokeSink& sink) {
    Scale s;
    if (!scale_of(font_id, size, s)) return;
    int pen = x;
    for (const char* c = text; *c; ++c) {
        const StrokeGlyph& g = s.font->glyphs[static_cast<unsigned char>(*c)];
        glyph_strokes(s, g, pen, y, sink);
        pen += px(s, g.advance);
    }
}

int stroke_glyph(int font_id, int size, int x, int y, unsigned char code, StrokeSink& sink) {
    Scale s;
    if (!scale_of(font_id, size, s)) return 0;
    glyph_strokes(s, s.font->glyphs[code], x, y, sink);
    return px(s, s.font->glyphs[code].advance);
}

int text_width(int font_id, int size, const char* text) {
    Scale s;
    int width = 0;
    if (!scale_of(font_id, size, s)) {
        for (const char* c = text; *c; ++c) width += 8 * clamp_size(size);
        return width;
    }
    // Glyph by glyph, as stroke_text moves the pen, so widths add up exactly.
    for (const char* c = text; *c; ++c) {
        width += px(s, s.font->glyphs[static_cast<unsigned char>(*c)].advance);
    }
    return width;
}

int text_height(int font_id, int size) {
    Scale s;
    if (!scale_of(font_id, size, s)) return 8 * clamp_size(size);
    // The rows from the top line down to the base line, both included.
    return px(s, s.font->cap_height) + 1;
}

}  // namespace font
