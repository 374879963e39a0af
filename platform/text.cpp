// Text output: stroke fonts as lines, the default font as an 8x8 bitmap scaled by its size.
#include <algorithm>

#include "platform/draw_state.h"
#include "platform/font.h"
#include "platform/frame.h"
#include "platform/glyph_cache.h"
#include "platform/graphics.h"
#include "platform/text_watch.h"

namespace {

// Null while nobody listens; outtextxy tests it before each call.
text_watch::Watcher watcher = nullptr;

// Gathers one bounding box over a whole string, so that finish reports a single damaged area
// instead of one for each stroke or glyph.
class Painter final : public font::StrokeSink {
  public:
    explicit Painter(std::uint8_t colour) : colour_(colour) {}

    void segment(int x1, int y1, int x2, int y2) override {
        // Text strokes are always solid, whatever the line style.
        Rect b;
        // The box counts only when plot_line returns true; a stroke that gives false must not
        // widen the damaged area.
        if (plot_line(x1, y1, x2, y2, colour_, 0xFFFF, &b)) include(b);
    }

    void include(const Rect& b) {
        // The first box is taken as it is: box_ describes nothing drawn until then, and uniting
        // with it could stretch the area.
        box_ = any_ ? unite(box_, b) : b;
        any_ = true;
    }

    void finish() const {
        if (any_) screen_frame.damage(box_);
    }

  private:
    std::uint8_t colour_;
    bool any_ = false;
    Rect box_{};
};

// Stroke text character by character: one whose pixels are known and fall on the screen is
// written from them; any other has its strokes drawn, clipped.
void stroke_text(int x, int y, const char* text, std::uint8_t colour) {
    const int font = draw_state.font;
    const int size = draw_state.text_size;
    Painter painter(colour);
    for (int pen = x; *text; ++text) {
        const unsigned char code = static_cast<unsigned char>(*text);
        const glyph_cache::Glyph* g = glyph_cache::lookup(font, size, code);
        // Without a cached glyph the strokes are drawn, and stroke_glyph's result moves the pen.
        if (!g) {
            pen += font::stroke_glyph(font, size, pen, y, code, painter);
            continue;
        }
        const Rect box{pen + g->left, y + g->top, pen + g->right, y + g->bottom};
        // The cached pixels are written without clipping, so the whole box must lie on the screen;
        // its right and bottom are inclusive. A glyph with no pixels, such as a blank, takes
        // neither branch and only moves the pen.
        if (g->count > 0 && (box.left < 0 || box.top < 0 || box.right >= kScreenWidth ||
                             box.bottom >= kScreenHeight)) {
            // The result is dropped here because the cached advance below moves the pen; adding
            // both would space the character twice.
            font::stroke_glyph(font, size, pen, y, code, painter);
        } else if (g->count > 0) {
            std::uint8_t* frame = screen_frame.pixel(0, 0);
            // The origin may itself be off the screen, as with a pen at -1 and a glyph starting
            // one pixel further right: only its sum with each offset has to fall inside the frame.
            const int origin = y * kScreenWidth + pen;
            const std::int32_t* offsets = glyph_cache::pixels(*g);
            for (int i = 0; i < g->count; ++i) frame[origin + offsets[i]] = colour;
            painter.include(box);
        }
        pen += g->advance;
    }
    painter.finish();
}

// Each set bit becomes a square of size by size pixels, clipped pixel by pixel. Bit 7 is the
// leftmost: at size 2, column 3 covers pen + 6 and pen + 7.
void bitmap_text(int x, int y, int size, const char* text, std::uint8_t colour) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    // Stays -1 when no pixel lands on the screen; left is at least 0, so the test after the loop
    // then reports no damage.
    int right = -1;
    for (int pen = x; *text; ++text, pen += 8 * size) {
        const std::uint8_t* rows = font::glyph_8x8(std::uint8_t(*text));
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                if (!((rows[r] >> (7 - c)) & 1)) continue;
                for (int dy = 0; dy < size; ++dy) {
                    for (int dx = 0; dx < size; ++dx) {
                        const int px = pen + c * size + dx;
                        const int py = y + r * size + dy;
                        if (px < 0 || px >= kScreenWidth || py < 0 || py >= kScreenHeight) continue;
                        screen_frame.plot(px, py, colour);
                        right = std::max(right, px);
                    }
                }
            }
        }
    }
    if (right >= left) {
        // The damage spans the full cell height, cut to the screen: y = -4 at size 1 gives rows 0
        // to 3.
        const int bottom = std::min(y + 8 * size - 1, kScreenHeight - 1);
        if (bottom >= top) screen_frame.damage({left, top, right, bottom});
    }
}

// A font that cannot be had leaves the default font at size 1.
int bitmap_size() {
    return draw_state.font == DEFAULT_FONT ? draw_state.text_size : 1;
}

// The size the current font is drawn at.
int drawn_size() {
    // Measuring goes by the same size as outtextxy draws with, so widths and heights match what
    // appears.
    return font::is_stroke_font(draw_state.font) ? draw_state.text_size : bitmap_size();
}

}  // namespace

void text_watch::set(Watcher w) {
    watcher = w;
}

void outtextxy(int x, int y, const char* text) {
    require_graphics();
    // Called before drawing and clipping, so text that falls outside the screen is heard of too.
    if (watcher) watcher(x, y, text);
    const std::uint8_t colour = std::uint8_t(draw_state.colour);
    if (font::is_stroke_font(draw_state.font)) {
        stroke_text(x, y, text, colour);
        return;
    }
    bitmap_text(x, y, bitmap_size(), text, colour);
}

int textwidth(const char* text) {
    return font::text_width(draw_state.font, drawn_size(), text);
}

// The height depends on the font and size alone, so the string is ignored.
int textheight(const char* /*text*/) {
    return font::text_height(draw_state.font, drawn_size());
}
