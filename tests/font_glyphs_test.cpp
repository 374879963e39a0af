// Glyphs of the screen fonts: the code page 437 repertoire, the text box, widths and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/font.h"

namespace {

constexpr int kStrokeFonts[] = {1, 4, 7};  // triplex, gothic, triplex script

struct Segment {
    int x1, y1, x2, y2;
    bool operator==(const Segment&) const = default;
};

class Recorder final : public font::StrokeSink {
  public:
    std::vector<Segment> segments;
    int top = 1 << 20, bottom = -(1 << 20), left = 1 << 20, right = -(1 << 20);
    void segment(int x1, int y1, int x2, int y2) override {
        segments.push_back({x1, y1, x2, y2});
        top = std::min({top, y1, y2});
        bottom = std::max({bottom, y1, y2});
        left = std::min({left, x1, x2});
        right = std::max({right, x1, x2});
    }
};

Recorder strokes(int font, int size, const std::string& text, int x = 100, int y = 100) {
    Recorder r;
    font::stroke_text(font, size, x, y, text.c_str(), r);
    return r;
}

std::string utf8_name(std::uint8_t code) {
    return cp437::to_utf8(std::string(1, char(code)));
}

// Each accented letter of code page 437 with the letter it is built on.
struct Accented {
    std::uint8_t code;
    char base;
};
constexpr Accented kAccented[] = {
    {0x80, 'C'}, {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
    {0x87, 'c'}, {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x8B, 'i'}, {0x8C, 'i'}, {0x8D, 'i'},
    {0x8E, 'A'}, {0x8F, 'A'}, {0x90, 'E'}, {0x91, 'a'}, {0x92, 'A'}, {0x93, 'o'}, {0x94, 'o'},
    {0x95, 'o'}, {0x96, 'u'}, {0x97, 'u'}, {0x98, 'y'}, {0x99, 'O'}, {0x9A, 'U'}, {0xA0, 'a'},
    {0xA1, 'i'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'}, {0xA5, 'N'}, {0xE1, 's'},
};

TEST(FontGlyphs, AccentedLettersHaveTheirOwnGlyphs) {
    for (int f : kStrokeFonts) {
        const std::string question = "?";
        const auto fallback = strokes(f, 4, question).segments;
        std::vector<std::vector<Segment>> seen;
        for (const Accented& a : kAccented) {
            const auto glyph = strokes(f, 4, std::string(1, char(a.code))).segments;
            const auto base = strokes(f, 4, std::string(1, a.base)).segments;
            EXPECT_FALSE(glyph.empty()) << "font " << f << " " << utf8_name(a.code);
            EXPECT_NE(glyph, base) << "font " << f << " " << utf8_name(a.code);
            EXPECT_NE(glyph, fallback) << "font " << f << " " << utf8_name(a.code);
            // No two letters look the same: every accent is where it belongs.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), glyph), 0)
                << "font " << f << " " << utf8_name(a.code);
            seen.push_back(glyph);
        }
        // The sharp s is more than a plain s or B.
        EXPECT_NE(strokes(f, 4, "\xE1").segments, strokes(f, 4, "B").segments) << "font " << f;
    }
}

bool is_letter_or_digit(int c) {
    if (std::isalnum(c)) return true;
    return std::any_of(std::begin(kAccented), std::end(kAccented),
                       [c](const Accented& a) { return a.code == c; });
}

TEST(FontGlyphs, LettersStayInsideTheBoxTop) {
    // The box top is the cap line for every text: accents over capitals stay under it, so
    // equal y means equal top line and the place of a text can be cleared from y down.
    // (Brackets and the like may reach higher, as in print.)
    for (int f : kStrokeFonts) {
        for (int size : {1, 3, 10}) {
            const Recorder caps = strokes(f, size, "H");
            EXPECT_EQ(caps.top, 100) << "font " << f << " size " << size;
            EXPECT_EQ(caps.bottom, 100 + font::text_height(f, size) - 1)
                << "font " << f << " size " << size << ": the base line ends the box";
            for (int c = 1; c < 256; ++c) {
                const std::string one(1, char(c));
                if (is_letter_or_digit(c)) {
                    EXPECT_GE(strokes(f, size, one).top, 100)
                        << "font " << f << " size " << size << " " << utf8_name(std::uint8_t(c));
                }
                EXPECT_GT(font::text_width(f, size, one.c_str()), 0)
                    << "font " << f << " size " << size << " " << utf8_name(std::uint8_t(c));
            }
            // Digits stand on the base line: a value's place is the box.
            const Recorder digits = strokes(f, size, "0123456789");
            EXPECT_LE(digits.bottom, 100 + font::text_height(f, size) - 1) << "font " << f;
        }
    }
}

TEST(FontGlyphs, BytesWithoutAGlyphDrawAQuestionMark) {
    // Smileys, card suits and the house have no letters in the stroke fonts.
    for (int f : kStrokeFonts) {
        for (std::uint8_t code : {0x01, 0x03, 0x7F, 0xB3, 0xDB}) {
            EXPECT_EQ(strokes(f, 2, std::string(1, char(code))).segments,
                      strokes(f, 2, "?").segments)
                << "font " << f << " " << utf8_name(code);
        }
    }
    // An empty text draws nothing and has no width.
    for (int f : kStrokeFonts) {
        EXPECT_TRUE(strokes(f, 3, "").segments.empty());
        EXPECT_EQ(font::text_width(f, 3, ""), 0);
    }
}

TEST(FontGlyphs, WidthsAddUpAndThePenMovesByThem) {
    const std::string parts[] = {"Level:", " 2147483600", "Doku & Pr\x84sentation", "\xE1\x8E\xFF"};
    for (int f : kStrokeFonts) {
        for (int size = 1; size <= 10; ++size) {
            std::string whole;
            int sum = 0;
            Recorder pieces;
            for (const std::string& p : parts) {
                font::stroke_text(f, size, 50 + sum, 70, p.c_str(), pieces);
                sum += font::text_width(f, size, p.c_str());
                whole += p;
            }
            EXPECT_EQ(font::text_width(f, size, whole.c_str()), sum) << "font " << f;
            EXPECT_EQ(strokes(f, size, whole, 50, 70).segments, pieces.segments)
                << "font " << f << " size " << size;
        }
    }
}

TEST(FontGlyphs, SizesScaleBothWaysAlike) {
    const char* text = "Highscore";
    for (int f : kStrokeFonts) {
        const Recorder one = strokes(f, 1, text);
        const double w1 = one.right - one.left, h1 = one.bottom - one.top;
        int last_width = 0;
        for (int size = 1; size <= 10; ++size) {
            const Recorder r = strokes(f, size, text);
            const double w = r.right - r.left, h = r.bottom - r.top;
            // Same growth across and down, within a pixel or two of rounding per direction.
            EXPECT_NEAR(w / w1, h / h1, 3.0 / h1) << "font " << f << " size " << size;
            const int width = font::text_width(f, size, text);
            EXPECT_GT(width, last_width) << "font " << f << " size " << size;
            EXPECT_GT(font::text_height(f, size), size > 1 ? font::text_height(f, size - 1) : 0);
            last_width = width;
        }
        // Sizes beyond the range draw as the nearest one.
        EXPECT_EQ(strokes(f, 0, text).segments, one.segments);
        EXPECT_EQ(strokes(f, 11, text).segments, strokes(f, 10, text).segments);
    }
}

TEST(FontGlyphs, TheDefaultFontIsABitmapFont) {
    EXPECT_FALSE(font::is_stroke_font(0));
    for (int f : kStrokeFonts) EXPECT_TRUE(font::is_stroke_font(f));
    Recorder none;
    font::stroke_text(0, 1, 0, 0, "Menu", none);
    EXPECT_TRUE(none.segments.empty());
    EXPECT_EQ(font::text_width(0, 2, "Menu"), 64);
    EXPECT_EQ(font::text_height(0, 3), 24);
}

std::vector<std::uint8_t> rows(const std::uint8_t* glyph, int height) {
    return {glyph, glyph + height};
}

TEST(FontGlyphs, BitmapGlyphsFollowCodePage437) {
    for (int height : {8, 16}) {
        const auto glyph = [&](std::uint8_t c) {
            return rows(height == 8 ? font::glyph_8x8(c) : font::glyph_8x16(c), height);
        };
        const std::vector<std::uint8_t> blank(std::size_t(height), 0);
        EXPECT_NE(glyph('A'), blank) << height;
        EXPECT_NE(glyph('A'), glyph('B')) << height;
        EXPECT_EQ(glyph(' '), blank) << height;
        EXPECT_EQ(glyph(0), blank) << height;
        // Full block and light horizontal line: the table maps the line-drawing range.
        EXPECT_EQ(glyph(0xDB), std::vector<std::uint8_t>(std::size_t(height), 0xFF)) << height;
        const auto line = glyph(0xC4);
        EXPECT_EQ(std::count(line.begin(), line.end(), 0xFF), 1) << height;
        EXPECT_EQ(std::count(line.begin(), line.end(), 0), height - 1) << height;
        // Upper-half block, drawn here when the font lacks it.
        const auto upper = glyph(0xDF);
        for (int r = 0; r < height; ++r) {
            EXPECT_EQ(upper[std::size_t(r)], r < height / 2 ? 0xFF : 0) << height << " row " << r;
        }
        for (const Accented& a : kAccented) {
            EXPECT_NE(glyph(a.code), glyph(std::uint8_t(a.base))) << height << utf8_name(a.code);
            EXPECT_NE(glyph(a.code), glyph('?')) << height << utf8_name(a.code);
        }
    }
}

}  // namespace
